// Fuzz target over what the journal reads: the page's events (as JSON text and as a decoded
// value) and a previous session's file, line by line and whole. The first byte picks the part.
#include "journal/js_event.h"
#include "journal/journal_summary.h"
#include "lib/untrusted_json.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

using namespace lumetta;
using namespace lumetta::journal;

namespace {

void fuzz_events(std::string_view text) {
    (void)decode_js_events_text(text);
    auto parsed = parse_untrusted_json(text);
    if (!parsed.is_error()) (void)decode_js_events(parsed.value());
}

void fold_lines(std::string_view text) {
    SummaryFacts facts;
    while (!text.empty()) {
        auto const end = text.find('\n');
        add_summary_line(facts, text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    (void)build_summary(facts, "2024-01-01_00-00-00.jsonl", 1'700'000'000'000).dump();
}

// The reader opens a path; a memory file gives it one without touching the disk.
void read_whole(std::string_view text) {
    int const fd = ::memfd_create("journal", MFD_CLOEXEC);
    if (fd < 0) return;
    if (::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
        auto facts = read_summary_facts("/proc/self/fd/" + std::to_string(fd));
        if (facts) (void)build_summary(*facts, "previous.jsonl", std::nullopt).dump();
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view const rest(reinterpret_cast<char const*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            fuzz_events(rest);
            break;
        case 1:
            fold_lines(rest);
            break;
        default:
            read_whole(rest);
            break;
    }
    return 0;
}
