#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumetta::access {

// Whether the page of window `label` may call the built-in command `key`
// ("plugin:<group>|<command>"). Host commands without the prefix are never checked here.
bool allowed(std::string_view key, std::string_view label);

// "Command {key} not allowed by ACL"; the caller shortens a long key.
std::string refusal(std::string_view key);

// Every key granted to at least one window, sorted.
std::vector<std::string> granted_keys();

}  // namespace lumetta::access
