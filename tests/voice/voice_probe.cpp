// Drives the host's call engine without a window, for the engine's end-to-end test: commands as
// lines on standard input, answers and the engine's events as JSON lines on standard output.
//   connect <url> <token> | publish | mute <0|1> | deafen <0|1> | volume <identity> <v> | stats | devices | leave | quit
#include "lib/app_handle.h"
#include "lib/paths.h"
#include "voice/voice_service.h"

#include <iostream>
#include <mutex>
#include <sstream>

namespace {

// Held for one whole line, so an event emitted on another thread cannot land in the middle of an
// answer.
std::mutex out_mutex;

void print(lumetta::Json const& line) {
    // The std::endl below also flushes, so a test reading through a pipe gets each line at once.
    std::lock_guard lock(out_mutex);
    std::cout << line.dump() << std::endl;
}

// Only events matter here; the engine asks for nothing else.
class PrintingApp final : public lumetta::AppHandle {
public:
    // Runs the task inline on the caller's thread, since the main thread sits in getline and has
    // no queue to post to.
    void run_on_main(std::function<void()> task) override { task(); }
    bool has_window(std::string const&) override { return false; }
    lumetta::Result<void> show_window(std::string const&) override { return {}; }
    lumetta::Result<void> hide_window(std::string const&) override { return {}; }
    lumetta::Result<void> focus_window(std::string const&) override { return {}; }
    lumetta::Result<void> close_window(std::string const&) override { return {}; }
    lumetta::Result<void> create_window(lumetta::config::WindowConfig const&) override { return {}; }
    void emit(std::string const& event, lumetta::Json const& payload) override { print({{"event", event}, {"payload", payload}}); }
    // Ignored: only "quit" or the end of input stops the loop in main.
    void request_exit(std::optional<int>) override {}
};

// Replies carry the command's name but no id, so a caller sending the same command twice must
// match them by order.
void answer(std::string const& command, lumetta::Result<lumetta::Json> const& r) {
    if (r.is_error())
        print({{"answer", command}, {"error", r.error()}});
    else
        print({{"answer", command}, {"value", r.value()}});
}

}  // namespace

int main() {
    PrintingApp app;
    print({{"ready", true}, {"engine", lumetta::voice::engine_available()}});
    {
        // The inner block destroys the service before "bye" is printed, while app, which it was
        // given, is still alive to take late events.
        lumetta::voice::VoiceService voice(app, lumetta::process_env());
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream in(line);
            std::string command;
            in >> command;
            if (command == "connect") {
                std::string url, token;
                in >> url >> token;
                answer(command, voice.connect(url, token));
            } else if (command == "publish") {
                answer(command, voice.publish_microphone());
            } else if (command == "mute" || command == "deafen") {
                // A missing argument leaves 0, so a bare "mute" unmutes; any nonzero number, such
                // as 2, turns it on.
                int on = 0;
                in >> on;
                answer(command, command == "mute" ? voice.set_microphone_muted(on != 0) : voice.set_deafened(on != 0));
            } else if (command == "volume") {
                std::string identity;
                // Kept when the number is absent: "volume bob" sets 1. Text that is no number
                // stores 0 instead, so "volume bob x" sets 0.
                double v = 1;
                in >> identity >> v;
                answer(command, voice.set_participant_volume(identity, v));
            } else if (command == "stats") {
                answer(command, voice.stats());
            } else if (command == "devices") {
                answer(command, voice.list_devices());
            } else if (command == "leave") {
                answer(command, voice.leave());
            } else if (command == "quit") {
                break;
            } else if (!command.empty()) {
                // A blank line leaves command empty and gets no reply.
                print({{"answer", command}, {"error", "unknown command"}});
            }
        }
    }
    // Comes after the service's destructor has returned, so seeing it means teardown finished.
    print({{"bye", true}});
    return 0;
}
