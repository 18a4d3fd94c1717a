/*
 * Scans JSON text with a SAX handler for the first object that names a key twice, and words a
 * repeat inside a call's "args" as an error message. The container callbacks push and pop frames,
 * while the key callback detects the repeat and records where it is. A result counts only once the
 * whole text has parsed.
 */
#include "repeated_key.h"

#include "json.h"

#include <set>

namespace lumetta {

namespace {

// Walks the text without building any value; keeps one frame per open object or array.
struct Finder : nlohmann::json_sax<Json> {
    struct Frame {
        bool object = false;
        std::set<std::string> keys;
        // The last key read in this object; while deeper frames are open, it is the key whose
        // value they belong to.
        std::string current;
    };
    std::vector<Frame> frames;
    std::optional<RepeatedKey> found;

    bool start_object(std::size_t) override {
        frames.push_back({true, {}, {}});
        return true;
    }
    bool start_array(std::size_t) override {
        frames.push_back({false, {}, {}});
        return true;
    }
    bool end_object() override { return pop(); }
    bool end_array() override { return pop(); }
    bool key(string_t& name) override {
        Frame& frame = frames.back();
        if (!frame.keys.insert(name).second && !found) {
            RepeatedKey repeated{{}, name};
            // The last frame is the object with the repeat itself, so the loop stops before it.
            // For {"args":{"list":[{"a":1,"a":2}]}} the open frames are object, object, array,
            // object, which gives the path args, list and the key a.
            for (std::size_t i = 0; i + 1 < frames.size(); ++i)
                if (frames[i].object) repeated.path.push_back(frames[i].current);
            found = std::move(repeated);
        }
        frame.current = name;
        return true;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, string_t const&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

    bool pop() {
        frames.pop_back();
        return true;
    }
};

}  // namespace

std::optional<RepeatedKey> find_repeated_key(std::string_view text) {
    Finder finder;
    // The rest is still read: text that turns out not to be JSON has nothing to report.
    if (!Json::sax_parse(text, &finder, Json::input_format_t::json, false)) return std::nullopt;
    return finder.found;
}

std::optional<std::string> repeated_argument_error(std::string_view call_text, std::string const& command) {
    auto repeated = find_repeated_key(call_text);
    if (!repeated || repeated->path.empty() || repeated->path.front() != "args") return std::nullopt;
    // With the path args alone, the repeated key is itself the argument. With the path args, event
    // and the key ev, the argument is event.
    std::string const& argument = repeated->path.size() > 1 ? repeated->path[1] : repeated->key;
    return "invalid args `" + argument + "` for command `" + command + "`: the key `" + repeated->key +
           "` is given twice";
}

}  // namespace lumetta
