#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumetta {

// "q-vorn.lumetta" -> name "q-vorn.lumetta.SingleInstance", path "/q_vorn/lumetta/SingleInstance".
std::string single_instance_name(std::string const& identifier);
std::string single_instance_path(std::string const& identifier);

enum class InstanceRole { First, Second, Unprotected };

using SecondInstanceCallback = std::function<void(std::vector<std::string> args, std::string cwd)>;

// Claims the name on the session bus. When another process owns it, hands it our arguments
// and working directory and answers Second (the caller then exits 0). When the bus cannot
// be reached, answers Unprotected. The callback runs on the main loop of the first instance.
InstanceRole claim_single_instance(std::string const& identifier, std::vector<std::string> const& args,
                                   SecondInstanceCallback on_second);

// Gives the name back at once, so a start from now on becomes the running instance instead of
// handing over to this one, which is on its way out.
void release_single_instance(std::string const& identifier);

}  // namespace lumetta
