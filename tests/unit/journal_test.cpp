/*
 * Exercises a session journal from the bottom up: building a line, deciding when to write and sync
 * it, the writer and heartbeat threads, retention, the summary of the previous run, whole sessions
 * and events sent by the page. The file work happens in scratch directories, while TestDeps swaps
 * in a settable wall clock, a hand-cranked heartbeat, a sync that can be stalled and a fixed
 * system sample. Session opens a journal on these and ends it in the order its threads need. Text
 * goes through the writer's channel to an ndjson file, so most tests end the session or join the
 * thread first and then read the file back.
 */
#include "../support/command_harness.h"
#include "../support/scratch_dir.h"
#include "journal/journal_files.h"
#include "journal/journal_heartbeat.h"
#include "journal/journal_line.h"
#include "journal/journal_session.h"
#include "journal/journal_summary.h"
#include "journal/js_event.h"
#include "journal/system_sample.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace lumetta::journal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using TempDir = testing::ScratchDir;

// Reads in binary mode so that comparisons see the exact bytes, CR included. A file that cannot be
// opened gives an empty string, which lets callers poll for one that is not there yet.
std::string read_text(fs::path const& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(fs::path const& file, std::string const& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Parses line by line without a fallback, so a blank or half-written line fails the test instead
// of being skipped. A last line without a line feed is still parsed.
std::vector<Json> read_lines(fs::path const& file) {
    std::vector<Json> lines;
    std::istringstream in(read_text(file));
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

// Heartbeat sleeps that last until the test says so; the monotonic clock moves by each sleep.
struct Ticker {
    // Guards the members below, because the heartbeat thread sleeps here while the test thread
    // ticks, releases and reads the clock.
    std::mutex mutex;
    std::condition_variable changed;
    // A count and not a flag: a tick given before the heartbeat has begun to sleep is kept, and
    // two quick ticks let two sleeps through.
    int ticks = 0;
    bool released = false;
    Clock::time_point now = Clock::time_point(1000s);
    std::vector<std::chrono::seconds> slept;

    // Notes the requested interval, blocks until a tick or the release, then moves the fake clock
    // by the interval. Two ticks with 60 s sleeps therefore make the clock read 60 s and then 120
    // s past its start, however little real time has gone by.
    void sleep(std::chrono::seconds interval) {
        std::unique_lock lock(mutex);
        slept.push_back(interval);
        changed.wait(lock, [&] { return ticks > 0 || released; });
        // A tick is used up by one sleep, while a release stays in force and lets later sleeps
        // return at once.
        if (ticks > 0) --ticks;
        now += interval;
    }
    void tick() {
        std::lock_guard lock(mutex);
        ++ticks;
        changed.notify_all();
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // Gives 0 s when nothing has slept yet, a value that none of the tests expects.
    std::chrono::seconds first_sleep() {
        std::lock_guard lock(mutex);
        return slept.empty() ? 0s : slept.front();
    }
    Clock::time_point mono() {
        std::lock_guard lock(mutex);
        return now;
    }
};

// A sync that can be held up, to stand for a stalled disk.
struct SyncGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool stalled = false;
    int data = 0, full = 0;

    // Blocks the calling writer thread for as long as the gate is stalled. The sync is counted
    // after the wait, so a stalled one does not show in the counters.
    void sync(SyncKind kind) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !stalled; });
        (kind == SyncKind::Data ? data : full) += 1;
    }
    void stall(bool on) {
        std::lock_guard lock(mutex);
        stalled = on;
        changed.notify_all();
    }
};

// The boot time is part of the sample but is dropped from heartbeat lines; the session's start
// line carries it.
Json const kSample = {
    {"boot_ms", 1'000}, {"mem_load_pct", 40}, {"phys_avail_mb", 600}, {"phys_total_mb", 1000}, {"proc_ws_mb", 12}};

// The clock, ticker and gate are held by shared pointer, so a copy of this struct and the
// callables made from it act on the same objects. A test can thus steer a journal that is already
// running.
struct TestDeps {
    std::shared_ptr<std::atomic<std::int64_t>> wall = std::make_shared<std::atomic<std::int64_t>>(1'700'000'000'000);
    std::shared_ptr<Ticker> ticker = std::make_shared<Ticker>();
    std::shared_ptr<SyncGate> gate = std::make_shared<SyncGate>();
    Json sample = kSample;
    std::int64_t pid = 4242;

    // The lambdas capture the pointers by value, which keeps the fakes alive for as long as a
    // journal thread holds its callables, even after the TestDeps object has gone. The sample is
    // copied here, so later changes to it have no effect.
    JournalDeps make() const {
        JournalDeps deps;
        deps.wall_ms = [wall = wall] { return wall->load(); };
        deps.mono_now = [ticker = ticker] { return ticker->mono(); };
        deps.heartbeat_sleep = [ticker = ticker](std::chrono::seconds s) { ticker->sleep(s); };
        deps.sample = [sample = sample] { return sample; };
        deps.sync = [gate = gate](int, SyncKind kind) { gate->sync(kind); };
        deps.pid = pid;
        deps.cpus = 8;
        return deps;
    }
};

// A session for one test; it is ended and its heartbeat let go when the test is over.
struct Session {
    TestDeps deps;
    std::unique_ptr<Journal> journal;
    bool finished = false;

    // A failed open is reported as a test failure and leaves the journal null. A test that
    // dereferences the journal relies on the open having worked.
    Session(fs::path const& dir, TestDeps d = {}) : deps(std::move(d)) {
        auto opened = open(dir, "4.12.0", deps.make());
        EXPECT_FALSE(opened.is_error()) << (opened.is_error() ? opened.error() : "");
        if (!opened.is_error()) journal = std::move(opened).value();
    }
    ~Session() { finish(); }
    // The order matters. The gate opens first, or ending the session would sit out its time limit
    // behind a stalled sync. The ticker is released last, because from then on heartbeat sleeps
    // return at once, and beats would pour into a journal that is still running. A second call
    // does nothing, so tests may finish early and leave the rest to the destructor.
    void finish() {
        if (!journal || finished) return;
        finished = true;
        deps.gate->stall(false);
        end_session(*journal, "exit");
        deps.ticker->release();
    }
    fs::path file() const { return journal->dir / journal->file_name; }
};

// Polls about once a millisecond, up to 2000 times. It returns quietly when the count is not
// reached, so the caller has to check the lines itself.
void wait_for_lines(fs::path const& file, std::size_t count) {
    for (int i = 0; i < 2000 && read_lines(file).size() < count; ++i) std::this_thread::sleep_for(1ms);
}

// ---- line format ----

TEST(JournalLine, BuildLineForms) {
    // Event names are cut to 64 characters, so 70 letters come out as 64.
    std::string const name70(70, 'e');
    // 64 characters of two bytes each make 128 bytes and must come through whole: the limit on
    // names counts characters, not bytes, and so cannot split one in the middle.
    std::string multibyte;
    for (int i = 0; i < 64; ++i) multibyte += "\xC3\xA9";  // é
    // The keys go in as zeta, alpha and are expected as alpha, zeta, since members of an object
    // are written in sorted order.
    Json zeta_alpha = Json::object();
    zeta_alpha["zeta"] = 1;
    zeta_alpha["alpha"] = 2;
    struct Case {
        std::string_view tag;
        JournalLevel level;
        std::string event;
        Json data;
        std::string expected;
    };
    // Null data leaves the "d" member out, while an empty object is still written as "d":{}. The
    // last row checks that quotes, backslashes and control characters in the name are escaped.
    Case const cases[] = {
        {kHostTag, JournalLevel::Info, "startup.done", nullptr,
         R"({"t":5,"n":7,"src":"host","lvl":"info","ev":"startup.done"})"},
        {kPageTag, JournalLevel::Warn, "x", Json::object(),
         R"({"t":5,"n":7,"src":"page","lvl":"warn","ev":"x","d":{}})"},
        {kHostTag, JournalLevel::Debug, "x", zeta_alpha,
         R"({"t":5,"n":7,"src":"host","lvl":"debug","ev":"x","d":{"alpha":2,"zeta":1}})"},
        {kHostTag, JournalLevel::Error, name70, Json::array({1, "a b"}),
         R"({"t":5,"n":7,"src":"host","lvl":"error","ev":")" + std::string(64, 'e') + R"(","d":[1,"a b"]})"},
        {kHostTag, JournalLevel::Info, multibyte, nullptr,
         R"({"t":5,"n":7,"src":"host","lvl":"info","ev":")" + multibyte + R"("})"},
        {kHostTag, JournalLevel::Info, "q\"\\\n\x01", nullptr,
         R"({"t":5,"n":7,"src":"host","lvl":"info","ev":"q\"\\\n\u0001"})"},
    };
    for (auto const& c : cases) EXPECT_EQ(build_line(5, 7, c.tag, c.level, c.event, c.data), c.expected) << c.expected;
    // The time is signed and may lie before the epoch; the line number is unsigned and must print
    // its full 64-bit range.
    EXPECT_EQ(build_line(-3, 18446744073709551615ull, kHostTag, JournalLevel::Info, "x", nullptr),
              R"({"t":-3,"n":18446744073709551615,"src":"host","lvl":"info","ev":"x"})");
}

// The compact writer has to match dump() byte for byte. The comparison is with the dump of the
// parsed value and not with the source text, because parsing already normalises key order, escapes
// and number forms.
TEST(JournalLine, DataIsWrittenAsTheJsonWriterWritesIt) {
    char const* const texts[] = {
        R"({"b":[1,-2,18446744073709551615,-9223372036854775808,true,false,null],"a":{"z":{},"y":[]}})",
        R"(["q\"\\/\b\f\n\r\t\u0001\u001f\u007f","\u00e9\u4e2d\ud83d\ude00",""])",
        R"([1.0,0.1,1e100,-0.0,123456.789,1e-7])",
        R"("plain")",
        R"({"":0,"k":[[[]]],"\u0000":1})",
    };
    for (auto text : texts) {
        Json value = Json::parse(text);
        std::string out;
        append_compact_json(out, value);
        EXPECT_EQ(out, value.dump()) << text;
    }
}

TEST(JournalLine, TruncatesPastTheLimit) {
    // A pad character adds exactly one byte, so the line length is the overhead plus the pad.
    auto line_with = [](std::size_t pad) {
        return build_line(1, 2, kHostTag, JournalLevel::Info, "big", Json{{"x", std::string(pad, 'a')}});
    };
    std::string const head = R"({"t":1,"n":2,"src":"host","lvl":"info","ev":"big")";
    // The length with an empty pad, 63 bytes here. A pad of 8129 then gives exactly 8192 bytes,
    // and one more gives 8193.
    std::size_t const overhead = line_with(0).size();
    EXPECT_EQ(line_with(kMaxLineBytes - overhead).size(), 8192u);  // exactly at the limit: whole
    EXPECT_EQ(line_with(kMaxLineBytes - overhead).substr(0, head.size()), head);
    // Past the limit the data is replaced as a whole, which keeps the line valid JSON. The number
    // in the marker is the length the full line would have had.
    EXPECT_EQ(line_with(kMaxLineBytes - overhead + 1), head + R"(,"d":{"truncated":8193}})");
    EXPECT_EQ(line_with(100'000), head + R"(,"d":{"truncated":)" + std::to_string(overhead + 100'000) + "}}");
}

// Only the four lower-case words are recognised. Anything else tried here, "WARN" and the empty
// word included, falls back to info and is not an error.
TEST(JournalLine, LevelWordsAreExact) {
    std::pair<char const*, JournalLevel> const cases[] = {
        {"debug", JournalLevel::Debug}, {"info", JournalLevel::Info}, {"warn", JournalLevel::Warn},
        {"error", JournalLevel::Error}, {"WARN", JournalLevel::Info}, {"", JournalLevel::Info},
        {"fatal", JournalLevel::Info},
    };
    for (auto const& [word, level] : cases) EXPECT_EQ(level_from_word(word), level) << word;
}

// ---- writer ----

TEST(JournalWriter, SizeLimits) {
    // The byte count is the file size before the line. Plain debug and info lines stop at 8 MiB,
    // forced, warn and error lines at 16 MiB. A line that starts one byte below its limit is still
    // written whole, so the file may end slightly above it.
    struct Case {
        std::uint64_t bytes;
        bool force;
        JournalLevel level;
        bool written;
    };
    Case const cases[] = {
        {8'388'607, false, JournalLevel::Info, true},   {8'388'608, false, JournalLevel::Info, false},
        {8'388'608, false, JournalLevel::Warn, true},   {8'388'608, true, JournalLevel::Debug, true},
        {16'777'215, true, JournalLevel::Info, true},   {16'777'215, false, JournalLevel::Error, true},
        {16'777'216, true, JournalLevel::Error, false}, {0, false, JournalLevel::Debug, true},
    };
    for (auto const& c : cases) EXPECT_EQ(may_write(c.bytes, c.force, c.level), c.written) << c.bytes;
}

// Drives WriterCore without a thread or a real clock: the test passes in the time of each call and
// the syncs are collected in a vector. The sync callback captures this, so the fixture must stay
// where it was built.
struct CoreFixture {
    TempDir dir;
    int fd;
    std::shared_ptr<SessionShared> shared = std::make_shared<SessionShared>();
    std::vector<SyncKind> syncs;
    Clock::time_point t0 = Clock::time_point(100s);
    // Declared last so that the descriptor, the shared state, the sync list and the start time it
    // is built from already exist.
    WriterCore core;

    CoreFixture()
        : fd(::open((dir.path() / "s.ndjson").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600)),
          core(
              fd, shared, [this](int, SyncKind k) { syncs.push_back(k); }, t0) {}
    // Runs before the members are destroyed, so the file is closed while its directory still
    // exists.
    ~CoreFixture() { ::close(fd); }
    std::string file() { return read_text(dir.path() / "s.ndjson"); }
};

TEST(JournalWriter, LowLevelLinesWaitForTheTwoSecondMark) {
    CoreFixture f;
    // The message holds the text, the force flag and the level. The line is written now, but an
    // info or debug line does not ask for a sync of its own.
    f.core.on_line({"a", false, JournalLevel::Debug}, f.t0 + 500ms);
    EXPECT_TRUE(f.syncs.empty());
    ASSERT_TRUE(f.core.deadline());
    EXPECT_EQ(*f.core.deadline(), f.t0 + 2s);  // two seconds after the last sync, not after the line
    // One millisecond early: a timeout that comes before the mark must not sync.
    f.core.on_timeout(f.t0 + 1999ms);
    EXPECT_TRUE(f.syncs.empty());
    f.core.on_timeout(f.t0 + 2s);
    EXPECT_EQ(f.syncs, std::vector{SyncKind::Data});
    EXPECT_FALSE(f.core.deadline());  // idle: waits for the next message without a limit
    EXPECT_EQ(f.file(), "a\n");
    // The letter and its line feed. The count feeds the size limits, so it has to include the
    // separator.
    EXPECT_EQ(f.shared->bytes.load(), 2u);
}

TEST(JournalWriter, BurstThenSilenceSyncsOnce) {
    CoreFixture f;
    // The lines arrive from 0 to 990 ms, all before the two-second mark, and share the single sync
    // at 2 s.
    for (int i = 0; i < 100; ++i) f.core.on_line({"line", false, JournalLevel::Info}, f.t0 + i * 10ms);
    EXPECT_TRUE(f.syncs.empty());
    f.core.on_timeout(f.t0 + 2s);
    EXPECT_EQ(f.syncs.size(), 1u);
    EXPECT_FALSE(f.core.deadline());
    // A line that arrives after the mark is due at once.
    f.core.on_line({"late", false, JournalLevel::Info}, f.t0 + 4500ms);
    // The last sync was at 2 s, which puts the next mark at 4 s. The line at 4.5 s is already past
    // it and is synced inside on_line, without waiting for a timeout.
    EXPECT_EQ(f.syncs.size(), 2u);
}

TEST(JournalWriter, WarnFlushAndEndSyncAtOnce) {
    CoreFixture f;
    f.core.on_line({"w", false, JournalLevel::Warn}, f.t0 + 1ms);
    EXPECT_EQ(f.syncs, std::vector{SyncKind::Data});
    f.core.on_line({"i", false, JournalLevel::Info}, f.t0 + 2ms);
    // A flush syncs the pending info line ahead of its mark and leaves nothing due, hence no
    // deadline.
    f.core.on_flush(f.t0 + 3ms);
    EXPECT_EQ(f.syncs.size(), 2u);
    EXPECT_FALSE(f.core.deadline());
    f.shared->bytes = 20'000'000;  // the end line is written whatever the size
    // 20,000,000 is above the hard limit of 16,777,216 bytes, so even a forced error line is
    // dropped.
    f.core.on_line({"dropped", true, JournalLevel::Error}, f.t0 + 4ms);
    f.core.on_end("end");
    // The end asks for a full sync where the earlier ones were data syncs.
    EXPECT_EQ(f.syncs.back(), SyncKind::Full);
    EXPECT_EQ(f.file(), "w\ni\nend\n");
}

TEST(JournalWriter, DroppedLineStillSyncsWhatIsDue) {
    CoreFixture f;
    f.core.on_line({"i", false, JournalLevel::Info}, f.t0 + 1s);
    // Puts the count at the soft limit by hand, so that the info lines that follow are refused
    // while the first one still waits for its sync.
    f.shared->bytes = kSoftLimit;
    f.core.on_line({"dropped", false, JournalLevel::Info}, f.t0 + 1500ms);
    EXPECT_TRUE(f.syncs.empty());
    // The refused line writes nothing, but its arrival at the mark still triggers the sync owed to
    // the earlier line. Returning early for dropped lines would leave that line unsynced for
    // longer.
    f.core.on_line({"dropped", false, JournalLevel::Info}, f.t0 + 2s);
    EXPECT_EQ(f.syncs.size(), 1u);
    EXPECT_EQ(f.file(), "i\n");
}

TEST(JournalWriter, FailedWritesAreNotCounted) {
    // On Linux a write to this device fails with "no space left", which gives a write error
    // without filling a disk.
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    std::atomic<std::uint64_t> bytes{0};
    EXPECT_FALSE(write_all(full, bytes, "lost"));
    // Lost bytes must not be counted, or the size limits would act on text that is not in the
    // file.
    EXPECT_EQ(bytes.load(), 0u);
    ::close(full);
}

TEST(JournalWriter, ThreadWritesInOrderAndStopsAtTheEnd) {
    TempDir dir;
    int fd = ::open((dir.path() / "s.ndjson").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    auto shared = std::make_shared<SessionShared>();
    auto [tx, rx] = make_channel();
    std::atomic<int> full_syncs{0};
    // The loop owns the receiving end, moved in here. When the loop returns, that end goes with it
    // and later sends can report failure.
    std::thread writer(writer_loop, fd, std::move(rx), shared, [&](int, SyncKind k) {
        if (k == SyncKind::Full) ++full_syncs;
    });
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(tx.send(LineMsg{std::to_string(i), false, JournalLevel::Info}));
    // The promise travels inside the end message and the writer fulfils it, so the sender can wait
    // for the end with a time limit.
    std::promise<void> ack;
    auto done = ack.get_future();
    EXPECT_TRUE(tx.send(EndMsg{"end", std::move(ack)}));
    EXPECT_EQ(done.wait_for(5s), std::future_status::ready);
    writer.join();
    // With the receiver gone, a send returns false and does not queue a message that nobody will
    // read.
    EXPECT_FALSE(tx.send(LineMsg{"after", false, JournalLevel::Error}));
    std::string expected;
    for (int i = 0; i < 1000; ++i) expected += std::to_string(i) + "\n";
    // All 1000 lines were queued before the end message, so they must stand before it and in the
    // order sent.
    EXPECT_EQ(read_text(dir.path() / "s.ndjson"), expected + "end\n");
    EXPECT_EQ(full_syncs.load(), 1);
    EXPECT_TRUE(shared->ended.load());
}

TEST(JournalWriter, ThreadStopsWhenEverySenderIsGone) {
    TempDir dir;
    int fd = ::open((dir.path() / "s.ndjson").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    auto shared = std::make_shared<SessionShared>();
    std::vector<SyncKind> syncs;
    // Declared outside the block so that the thread outlives both senders and can be joined after
    // they are destroyed.
    std::thread writer;
    {
        auto [tx, rx] = make_channel();
        // A second sender keeps the channel open by itself. The writer may stop only when both
        // copies are gone, which happens at the closing brace.
        Sender second = tx;
        writer = std::thread(writer_loop, fd, std::move(rx), shared, [&](int, SyncKind k) { syncs.push_back(k); });
        second.send(LineMsg{"last", false, JournalLevel::Debug});
    }
    writer.join();
    EXPECT_EQ(read_text(dir.path() / "s.ndjson"), "last\n");
    // The queued line is still written before the loop ends. No end line is added, but the file
    // gets its full sync. The vector is read without a lock because the thread has been joined.
    EXPECT_EQ(syncs, std::vector{SyncKind::Full});
}

// ---- heartbeat and system sample ----

TEST(JournalHeartbeat, IntervalAndLine) {
    // The interval depends on the file size: ten seconds below the soft limit, sixty from the
    // limit on.
    EXPECT_EQ(heartbeat_interval(0), 10s);
    EXPECT_EQ(heartbeat_interval(kSoftLimit - 1), 10s);
    EXPECT_EQ(heartbeat_interval(kSoftLimit), 60s);
    auto line = Json::parse(heartbeat_line(9, kFirstHeartbeat, kSample, 10));
    // Heartbeats count from 1,000,000,001, a range apart from ordinary lines, so the beats leave
    // no gaps in the ordinary numbering.
    EXPECT_EQ(line["n"], 1'000'000'001u);
    EXPECT_EQ(line["lvl"], "debug");
    EXPECT_EQ(line["ev"], "hb");
    // The line carries the sample without its boot time, plus the uptime in seconds.
    EXPECT_EQ(
        line["d"],
        (Json{
            {"mem_load_pct", 40}, {"phys_avail_mb", 600}, {"phys_total_mb", 1000}, {"proc_ws_mb", 12}, {"up_s", 10}}));
}

TEST(JournalHeartbeat, BeatsWithItsOwnNumbersUntilTheWriterEnds) {
    TestDeps deps;
    auto shared = std::make_shared<SessionShared>();
    shared->bytes = kSoftLimit;  // past the soft limit it beats once a minute
    auto [tx, rx] = make_channel();
    auto started = deps.ticker->mono();
    // Given the start time taken above, the loop works out its uptime from the same fake clock
    // that the ticks move.
    std::thread beat(heartbeat_loop, tx, shared, started, deps.make());
    // Both ticks may come before the thread has reached its first sleep. The ticker counts them,
    // so the test needs no handshake.
    deps.ticker->tick();
    deps.ticker->tick();
    Msg msg;
    std::vector<Json> lines;
    for (int i = 0; i < 2; ++i) {
        // The limit is real time, unlike the heartbeat's clock, and turns a missing beat into a
        // failure instead of a hang.
        ASSERT_EQ(rx.recv(msg, Clock::now() + 5s), RecvStatus::Message);
        auto const& line = std::get<LineMsg>(msg);
        // Beats are forced, so they are still written between the soft and the hard limit.
        EXPECT_TRUE(line.force);
        lines.push_back(Json::parse(line.line));
    }
    EXPECT_EQ(lines[0]["n"], 1'000'000'001u);
    EXPECT_EQ(lines[0]["d"]["up_s"], 60);
    EXPECT_EQ(lines[1]["n"], 1'000'000'002u);
    EXPECT_EQ(lines[1]["d"]["up_s"], 120);
    EXPECT_FALSE(lines[0]["d"].contains("boot_ms"));
    // Once the writer is gone the send fails and the heartbeat stops.
    { Receiver gone = std::move(rx); }
    // This has to follow the loss of the receiver. The heartbeat is blocked in its third sleep;
    // the release wakes it, its send fails and the loop ends. Released earlier, it would keep
    // queueing beats without a pause.
    deps.ticker->release();
    beat.join();
    EXPECT_EQ(deps.ticker->first_sleep(), 60s);
}

TEST(JournalSample, ReadsTheKernelFiles) {
    std::map<std::string, std::optional<std::string>> files = {
        {"/proc/stat", "cpu 1 2 3\nbtime 1700000000\nbtime 5\n"},
        {"/proc/meminfo", "MemTotal:       16000000 kB\nMemFree: 1 kB\nMemAvailable:    4000000 kB\n"},
        {"/proc/self/status", "Name: x\nVmRSS:\t  204800 kB\n"},
    };
    // An unknown path yields an empty optional, which stands for a file that cannot be read.
    auto reader = [&](char const* path) { return files[path]; };
    // The first btime line counts and is turned into milliseconds. Memory goes from kB to MB by
    // whole division: 16,000,000 / 1024 = 15625 and 4,000,000 / 1024 = 3906. With a quarter of the
    // memory available the load is 75 percent.
    EXPECT_EQ(system_sample(reader), (Json{{"boot_ms", 1'700'000'000'000},
                                           {"mem_load_pct", 75},
                                           {"phys_avail_mb", 3906},
                                           {"phys_total_mb", 15625},
                                           {"proc_ws_mb", 200}}));

    files["/proc/meminfo"] = "MemTotal: 1000 kB\n";  // no MemAvailable: no memory members at all
    EXPECT_EQ(system_sample(reader), (Json{{"boot_ms", 1'700'000'000'000}, {"proc_ws_mb", 200}}));

    // A number with trailing letters is refused as a whole and not read as 17, so the boot time is
    // left out.
    files["/proc/stat"] = "btime 17x\n";
    files["/proc/self/status"] = "VmRSS: \xff kB\n";  // not UTF-8
    // A total of zero must give a load of 0 and not a division by zero. The sign in +7 is
    // accepted, and 7 kB round down to 0 MB.
    files["/proc/meminfo"] = "MemTotal: 0 kB\nMemAvailable: +7 kB\n";
    EXPECT_EQ(system_sample(reader), (Json{{"mem_load_pct", 0}, {"phys_avail_mb", 0}, {"phys_total_mb", 0}}));

    files.clear();
    // Nothing readable gives an empty object, not an error, so a sample can be taken even when the
    // kernel files are missing.
    EXPECT_EQ(system_sample(reader), Json::object());
    EXPECT_TRUE(system_sample().contains("phys_total_mb"));  // the real /proc
}

TEST(JournalSample, NumberParsing) {
    // The whole text has to be one number with at most one sign. Blanks, a second sign, an empty
    // text and values one past the 64-bit range give no result; nothing is clamped or cut short.
    EXPECT_EQ(parse_i64("-12"), -12);
    EXPECT_EQ(parse_i64("+12"), 12);
    EXPECT_EQ(parse_i64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(parse_i64("9223372036854775808"));
    EXPECT_FALSE(parse_i64("+-1"));
    EXPECT_FALSE(parse_i64(""));
    EXPECT_FALSE(parse_i64("1 "));
    EXPECT_EQ(parse_u64("18446744073709551615"), 18446744073709551615ull);
    EXPECT_FALSE(parse_u64("18446744073709551616"));
    EXPECT_FALSE(parse_u64("-1"));
}

// ---- files and retention ----

void make_file(fs::path const& file, std::uintmax_t size) {
    // Created empty first, because resize_file works on an existing file.
    write_text(file, "");
    fs::resize_file(file, size);  // sparse: the size is what retention measures
}

TEST(JournalFiles, ListsSessionFilesByNumericStart) {
    TempDir dir;
    // Three of the seven names qualify. The others lack the second number, have a start that is
    // not a number, or carry the wrong prefix or extension.
    for (auto name : {"session-12-1.ndjson", "session-5-2.ndjson", "session-12.ndjson", "session-x-1.ndjson",
                      "other-1-1.ndjson", "session-7-1.json", "session-+3-1.ndjson"})
        make_file(dir.path() / name, 10);
    auto list = list_sessions(dir.path());
    ASSERT_EQ(list.size(), 3u);
    // Sorted by value and not by name: as text, "12" would come before "5".
    EXPECT_EQ(list[0].start_ms, 3);  // the number may carry a sign
    EXPECT_EQ(list[1].start_ms, 5);
    EXPECT_EQ(list[2].start_ms, 12);
    EXPECT_EQ(list[2].size, 10u);
    // The named file is left out of the search. A session can pass its own file name and get the
    // one before it.
    EXPECT_EQ(latest_session(list, "session-12-1.ndjson")->start_ms, 5);
    EXPECT_TRUE(list_sessions(dir.path() / "missing").empty());
}

TEST(JournalFiles, RetentionKeepsThirtyFiles) {
    TempDir dir;
    // The files are small, so the limit on the number of files decides here and not the total
    // size: of 31, the oldest goes.
    for (int i = 1; i <= 31; ++i) make_file(dir.path() / session_file_name(i, 1), 1024);
    prune_sessions(dir.path(), session_file_name(31, 1));
    auto list = list_sessions(dir.path());
    ASSERT_EQ(list.size(), 30u);
    EXPECT_EQ(list.front().start_ms, 2);
}

TEST(JournalFiles, RetentionKeepsSixtyMebibytes) {
    TempDir dir;
    // Three times 25 MiB plus 100 bytes is over 60 MiB. Dropping the oldest leaves 50 MiB and 100
    // bytes, which fits, so the second oldest must stay.
    for (int i = 1; i <= 3; ++i) make_file(dir.path() / session_file_name(i, 1), 25 * 1024 * 1024);
    make_file(dir.path() / session_file_name(4, 1), 100);
    prune_sessions(dir.path(), session_file_name(4, 1));
    auto list = list_sessions(dir.path());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front().start_ms, 2);
}

TEST(JournalFiles, RetentionNeverDeletesTheNewFile) {
    TempDir dir;
    make_file(dir.path() / session_file_name(1, 1), 10);
    // This file alone breaks the size limit. Pruning removes the other file and then has to stop,
    // although the total is still too large.
    make_file(dir.path() / session_file_name(2, 1), kKeepBytes + 1);  // the new one, itself too big
    prune_sessions(dir.path(), session_file_name(2, 1));
    auto list = list_sessions(dir.path());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].start_ms, 2);
    // Even when it is not the newest by name.
    make_file(dir.path() / session_file_name(9, 1), kKeepBytes + 1);
    // The file named in the call is protected by its name, not by its age: start 9 is newer and is
    // still the one deleted.
    prune_sessions(dir.path(), session_file_name(2, 1));
    ASSERT_EQ(list_sessions(dir.path()).size(), 1u);
    EXPECT_EQ(list_sessions(dir.path())[0].start_ms, 2);
}

// ---- previous-session summary ----

std::string jl(std::int64_t t, char const* ev, Json d = nullptr) {
    // Each line gets number 0, so the summaries below cannot lean on line numbers to put events in
    // order.
    return build_line(t, 0, kHostTag, JournalLevel::Info, ev, d) + "\n";
}

// Writes the text to a file, reads the facts back and builds the summary. The boot argument is the
// current boot time, against which the one in the file is compared. A file that yields no facts
// comes back as the plain string "unreadable".
Json summary_of(std::string const& text, std::optional<std::int64_t> boot = 1'000) {
    TempDir dir;
    write_text(dir.path() / "session-1-1.ndjson", text);
    auto facts = read_summary_facts(dir.path() / "session-1-1.ndjson");
    if (!facts) return "unreadable";
    return build_summary(*facts, "session-1-1.ndjson", boot);
}

TEST(JournalSummary, CleanEnd) {
    auto s =
        summary_of(jl(100, "session_start", {{"version", "4.11.0"}, {"boot_ms", 1'000}}) + jl(200, "startup.done") +
                   jl(300, "hb", {{"up_s", 10}}) + jl(400, "session_end", {{"reason", "exit"}}));
    // The start, heartbeat and end lines feed their own members and stay out of lastEvents. The
    // last record time does take them in: 400 is the time of the end line.
    EXPECT_EQ(s, (Json{{"bootRelation", "same_boot"},
                       {"endReason", "exit"},
                       {"endedCleanly", true},
                       {"file", "session-1-1.ndjson"},
                       {"lastEvents", Json::array({{{"ev", "startup.done"}, {"t", 200}}})},
                       {"lastHeartbeat", {{"d", {{"up_s", 10}}}, {"t", 300}}},
                       {"lastRecordMs", 400},
                       {"startedMs", 100},
                       {"updating", false},
                       {"version", "4.11.0"}}));
    // An end line whose reason is not text still counts as an end, with "exit" as the reason.
    EXPECT_EQ(summary_of(jl(1, "session_end", {{"reason", 5}}))["endReason"], "exit");
}

TEST(JournalSummary, ADeeplyNestedLineIsSkipped) {
    // 200,000 nested arrays would exhaust the stack of a parser that recurses once per level. The
    // line has to be dropped as bad input, and the line after it still read.
    std::string const deep = R"({"t":2,"ev":"hb","d":)" + std::string(200'000, '[') + std::string(200'000, ']') + "}\n";
    auto s = summary_of(jl(1, "session_start") + deep + jl(3, "later"));
    EXPECT_TRUE(s["lastHeartbeat"].is_null());
    EXPECT_EQ(s["lastRecordMs"], 3);
}

TEST(JournalSummary, UpdatingFollowsTheLastOrdinaryEvent) {
    // Heartbeats go on while an update installs, so they must not hide the install event that came
    // before them. An ordinary event after it, as in the second half, clears the flag.
    auto during =
        summary_of(jl(1, "session_start") + jl(2, "update_install_started", {{"to", "5"}}) + jl(3, "hb") + jl(4, "hb"));
    EXPECT_TRUE(during["updating"]);
    EXPECT_FALSE(during["endedCleanly"]);
    // The later of the two beats wins. A beat without data gives a null "d" and is not ignored.
    EXPECT_EQ(during["lastHeartbeat"], (Json{{"d", nullptr}, {"t", 4}}));
    auto after = summary_of(jl(2, "update_install_started") + jl(3, "other"));
    EXPECT_FALSE(after["updating"]);
}

TEST(JournalSummary, KeepsTheLastFifteenEvents) {
    std::string text;
    for (int i = 1; i <= 20; ++i) text += jl(i, ("e" + std::to_string(i)).c_str());
    auto events = summary_of(text)["lastEvents"];
    ASSERT_EQ(events.size(), 15u);
    // Of twenty events the first five fall out, so the list runs from e6 to e20, oldest first.
    EXPECT_EQ(events.front(), (Json{{"ev", "e6"}, {"t", 6}}));
    EXPECT_EQ(events.back(), (Json{{"ev", "e20"}, {"t", 20}}));
}

TEST(JournalSummary, DamagedFiles) {
    std::string const start = jl(10, "session_start", {{"boot_ms", 1'000}, {"version", 3}});
    struct Case {
        char const* what;
        std::string text;
        Json expected_last_events;
        Json expected_last_record;
    };
    // A bad line costs only itself. Skipped here are a line cut off by a crash, text that is not
    // JSON, an object without the members, and times that are text, a fraction or one above the
    // signed 64-bit maximum. CRLF ends and a missing final line feed are accepted.
    Case const cases[] = {
        {"truncated last line", start + jl(20, "a") + R"({"t":30,"n":2,"src":"host","ev":"b)",
         Json::array({{{"ev", "a"}, {"t", 20}}}), 20},
        {"malformed lines",
         start + "not json\n{}\n{\"t\":\"5\",\"ev\":\"s\"}\n{\"t\":1.5,\"ev\":\"f\"}\n" +
             R"({"t":9223372036854775808,"ev":"big"})"
             "\n" +
             jl(40, "ok") + "\n\n",
         Json::array({{{"ev", "ok"}, {"t", 40}}}), 40},
        {"CRLF line ends", "{\"t\":10,\"ev\":\"session_start\"}\r\n{\"t\":50,\"ev\":\"c\"}\r\n",
         Json::array({{{"ev", "c"}, {"t", 50}}}), 50},
        {"a last line without line feed", start + R"({"t":60,"ev":"z"})", Json::array({{{"ev", "z"}, {"t", 60}}}), 60},
    };
    for (auto const& c : cases) {
        auto s = summary_of(c.text);
        EXPECT_EQ(s["lastEvents"], c.expected_last_events) << c.what;
        EXPECT_EQ(s["lastRecordMs"], c.expected_last_record) << c.what;
        EXPECT_FALSE(s["endedCleanly"]) << c.what;
    }
    EXPECT_EQ(summary_of(start)["version"], nullptr);  // not text
    // A byte that is not valid UTF-8 is treated differently from a malformed line: it makes the
    // whole file unreadable, even though good lines stand before it.
    EXPECT_EQ(summary_of(start + jl(20, "a") + "{\"t\":30,\"ev\":\"\xff\"}\n"), "unreadable");
}

TEST(JournalSummary, EmptyFileReadsAsUnclean) {
    // An empty file is readable and so gives a full summary, unlike a file that is not UTF-8.
    // Without an end line it counts as unclean, and without a recorded boot time the relation
    // stays unknown.
    EXPECT_EQ(summary_of(""), (Json{{"bootRelation", "unknown"},
                                    {"endReason", nullptr},
                                    {"endedCleanly", false},
                                    {"file", "session-1-1.ndjson"},
                                    {"lastEvents", Json::array()},
                                    {"lastHeartbeat", nullptr},
                                    {"lastRecordMs", nullptr},
                                    {"startedMs", nullptr},
                                    {"updating", false},
                                    {"version", nullptr}}));
}

TEST(JournalSummary, BootRelation) {
    // Boot times up to 60,000 ms apart, that value included, count as the same boot, whichever of
    // the two is larger.
    EXPECT_STREQ(boot_relation(1'000, 61'000), "same_boot");
    EXPECT_STREQ(boot_relation(1'000, 61'001), "pc_restarted");
    EXPECT_STREQ(boot_relation(61'001, 1'000), "pc_restarted");
    EXPECT_STREQ(boot_relation(std::nullopt, 1'000), "unknown");
    // The distance between these two does not fit a signed 64-bit number. A plain subtraction
    // would overflow, yet the answer must still be a restart.
    EXPECT_STREQ(boot_relation(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()),
                 "pc_restarted");
}

TEST(JournalSummary, VeryLargeFile) {
    TempDir dir;
    auto file = dir.path() / "session-1-1.ndjson";
    {
        // The inner block closes the stream, so the file is complete before it is read.
        std::ofstream out(file, std::ios::binary);
        out << jl(1, "session_start", {{"version", "4.12.0"}});
        std::string const beat = build_line(2, 1'000'000'001, kHostTag, JournalLevel::Debug, "hb", kSample) + "\n";
        // 17 MiB of beats, more than the 16 MiB at which the writer stops, so the reader must cope
        // with files larger than a session normally leaves.
        for (std::size_t written = 0; written < 17u * 1024 * 1024; written += beat.size()) out << beat;
        out << jl(3, "last");
    }
    auto facts = read_summary_facts(file);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->version, "4.12.0");
    EXPECT_EQ(facts->last_record_ms, 3);
    // Thousands of beats must not push events out of the list or fill it up: "last" is the one
    // ordinary event.
    EXPECT_EQ(facts->recent.size(), 1u);
}

// ---- sessions ----

TEST(JournalSession, FirstRunInAnEmptyDirectory) {
    TempDir dir;
    // Neither of the two nested directories exists, so opening the journal has to create both.
    Session s(dir.path() / "nested" / "journal");
    ASSERT_TRUE(s.journal);
    EXPECT_EQ(s.journal->file_name, "session-1700000000000-4242.ndjson");
    EXPECT_EQ(journal_status(s.journal.get()), (Json{{"dir", (dir.path() / "nested" / "journal").string()},
                                                     {"enabled", true},
                                                     {"file", "session-1700000000000-4242.ndjson"},
                                                     {"previous", nullptr}}));
    struct stat st {};
    ASSERT_EQ(::stat(s.file().c_str(), &st), 0);
    // Readable and writable by the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    *s.deps.wall += 10'000;
    s.deps.ticker->tick();  // the first heartbeat
    // The session must not end before the beat is in the file, or the three-line check below would
    // depend on which thread ran first.
    wait_for_lines(s.file(), 2);
    s.finish();
    auto lines = read_lines(s.file());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (Json{{"t", 1'700'000'000'000},
                              {"n", 0},
                              {"src", "host"},
                              {"lvl", "info"},
                              {"ev", "session_start"},
                              {"d",
                               {{"arch", "x86_64"},
                                {"boot_ms", 1'000},
                                {"cpus", 8},
                                {"os", "linux"},
                                {"os_build", nullptr},
                                {"pid", 4242},
                                {"system", kSample},
                                {"version", "4.12.0"}}}}));
    EXPECT_EQ(lines[1]["ev"], "hb");
    EXPECT_EQ(lines[1]["n"], 1'000'000'001u);
    // Comes from the ticker's clock, which moved by one sleep of 10 s.
    EXPECT_EQ(lines[1]["d"]["up_s"], 10);
    EXPECT_EQ(lines[2]["ev"], "session_end");
    // The end line follows number 0 directly, since the beat in between did not use up an ordinary
    // number.
    EXPECT_EQ(lines[2]["n"], 1);
    EXPECT_EQ(lines[2]["d"], (Json{{"reason", "exit"}}));
    EXPECT_EQ(s.deps.ticker->first_sleep(), 10s);
}

TEST(JournalSession, ReportsAnUncleanPreviousRun) {
    TempDir dir;
    // The file to choose is the one starting at 12, although 5 sorts later as text. The boot times
    // tell the two apart: 62,000 is 61,000 ms from the current 1,000 and would be reported as a
    // restart.
    write_text(dir.path() / "session-5-1.ndjson", jl(5, "session_start", {{"boot_ms", 62'000}}) + jl(6, "crashing"));
    write_text(dir.path() / "session-12-1.ndjson", jl(12, "session_start", {{"boot_ms", 1'000}}) + jl(13, "last"));
    Session s(dir.path());
    auto previous = journal_status(s.journal.get())["previous"];
    EXPECT_EQ(previous["file"], "session-12-1.ndjson");
    EXPECT_EQ(previous["bootRelation"], "same_boot");
    EXPECT_FALSE(previous["endedCleanly"]);
    s.finish();
    auto lines = read_lines(s.file());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["ev"], "prev_session_unclean");
    EXPECT_EQ(lines[1]["lvl"], "warn");
    EXPECT_EQ(lines[1]["n"], 1);
    // The warning line carries the same summary that the status call returns, so the finding is
    // also kept in the new file.
    EXPECT_EQ(lines[1]["d"], previous);
    EXPECT_EQ(lines[2]["n"], 2);
}

TEST(JournalSession, CleanOrUnreadablePreviousRunAddsNoUncleanLine) {
    TempDir dir;
    write_text(dir.path() / "session-5-1.ndjson", jl(5, "session_start") + jl(6, "session_end", {{"reason", "exit"}}));
    {
        Session s(dir.path());
        EXPECT_TRUE(journal_status(s.journal.get())["previous"]["endedCleanly"]);
        s.finish();
        // Just the start and end lines; a clean previous run adds no warning.
        EXPECT_EQ(read_lines(s.file()).size(), 2u);
    }
    TempDir other;
    // These bytes are not UTF-8, so there are no facts to report. The session treats this like
    // having no previous run, and neither warns nor fails to open.
    write_text(other.path() / "session-5-1.ndjson", "\xfe\xff\n");
    Session s(other.path());
    EXPECT_EQ(journal_status(s.journal.get())["previous"], nullptr);
    s.finish();
    EXPECT_EQ(read_lines(s.file()).size(), 2u);
}

TEST(JournalSession, FailsWhenTheDirectoryCannotBeMade) {
    TempDir dir;
    // A regular file stands where a directory is needed, so creating the path fails whatever
    // rights the test runs with.
    write_text(dir.path() / "file", "x");
    auto opened = open(dir.path() / "file" / "journal", "1", TestDeps{}.make());
    ASSERT_TRUE(opened.is_error());
    EXPECT_NE(opened.error().find("could not create"), std::string::npos);
}

TEST(JournalSession, FloodStopsNearTheHardLimit) {
    TempDir dir;
    Session s(dir.path());
    std::string const pad(1000, 'p');
    // A line takes about 1,080 bytes, so 10,000 of them exceed the 8 MiB for ordinary lines. The
    // warn lines then fill the rest up to 16 MiB, and no room is left for the errors. No tick is
    // given, so no heartbeat adds to the file.
    for (int i = 0; i < 10'000; ++i) record(*s.journal, JournalLevel::Info, "info", Json{{"p", pad}});
    for (int i = 0; i < 10'000; ++i) record(*s.journal, JournalLevel::Warn, "warn", Json{{"p", pad}});
    for (int i = 0; i < 10'000; ++i) record(*s.journal, JournalLevel::Error, "error", Json{{"p", pad}});
    s.finish();
    // Each line starts below its limit: ordinary ones below 8 MiB, warn ones up to 16 MiB; then only the end.
    std::istringstream in(read_text(s.file()));
    std::uint64_t before = 0, last_info_start = 0, last_warn_start = 0;
    int info = 0, warn = 0, error = 0;
    std::string last_ev;
    for (std::string line; std::getline(in, line);) {
        last_ev = Json::parse(line)["ev"];
        if (last_ev == "info") ++info, last_info_start = before;
        if (last_ev == "warn") ++warn, last_warn_start = before;
        if (last_ev == "error") ++error;
        // Adds the line feed, so that before is the offset at which the next line starts. That is
        // the size the writer compared with its limits.
        before += line.size() + 1;
    }
    EXPECT_LT(info, 10'000);
    EXPECT_LT(last_info_start, kSoftLimit);
    // The last info line must also have reached the limit, which shows that lines were not refused
    // too early.
    EXPECT_GE(last_info_start + 1080, kSoftLimit);
    EXPECT_LT(warn, 10'000);
    EXPECT_LE(last_warn_start, kHardLimit);
    EXPECT_GE(last_warn_start + 1080, kHardLimit);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(last_ev, "session_end");
    // The end line ignores the limits, so the file may pass 16 MiB by the one line that crossed it
    // and the end line.
    EXPECT_LT(before, 16'777'216u + 1200u);
}

TEST(JournalSession, BoundedWaitsWithAStalledWriter) {
    TempDir dir;
    Session s(dir.path());
    s.deps.gate->stall(true);
    auto t0 = Clock::now();
    // The writer is stuck in the sync, so the call has to give up by itself. The bounds check both
    // that it really waited and that it did not wait for the disk.
    record_and_flush(*s.journal, JournalLevel::Info, "update_install_started", Json{{"from", "1"}, {"to", "2"}});
    auto flush_wait = Clock::now() - t0;
    EXPECT_GE(flush_wait, 450ms);
    EXPECT_LT(flush_wait, 900ms);
    t0 = Clock::now();
    // Ending has its own, longer limit. The end message stays queued behind the stalled sync and
    // is still carried out later.
    end_session(*s.journal, "exit");
    auto end_wait = Clock::now() - t0;
    EXPECT_GE(end_wait, 950ms);
    EXPECT_LT(end_wait, 1500ms);
    s.deps.gate->stall(false);
    // Once the disk answers the writer catches up: the forced line, then the end.
    for (int i = 0; i < 500 && !read_text(s.file()).ends_with("\"exit\"}}\n"); ++i) std::this_thread::sleep_for(2ms);
    auto lines = read_lines(s.file());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["ev"], "update_install_started");
    EXPECT_EQ(lines[2]["ev"], "session_end");
}

TEST(JournalSession, FlushReturnsOnceSynced) {
    TempDir dir;
    Session s(dir.path());
    auto t0 = Clock::now();
    record_and_flush(*s.journal, JournalLevel::Error, "boom", nullptr);
    // Below the 450 ms that the stalled case takes at least, so the return must come from the
    // finished sync and not from the time limit.
    EXPECT_LT(Clock::now() - t0, 400ms);
    EXPECT_NE(read_text(s.file()).find("\"ev\":\"boom\""), std::string::npos);
}

TEST(JournalSession, LinesAfterTheEndGoNowhere) {
    TempDir dir;
    Session s(dir.path());
    end_session(*s.journal, "exit");
    record(*s.journal, JournalLevel::Error, "late", nullptr);
    auto t0 = Clock::now();
    end_session(*s.journal, "exit");  // the writer has gone: returns at once
    EXPECT_LT(Clock::now() - t0, 100ms);
    // Ending the session does not turn the journal off in the status, which still reports it as
    // enabled.
    EXPECT_EQ(journal_status(s.journal.get())["enabled"], true);
    // Gives a stray late line time to appear before the lines are counted.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(read_lines(s.file()).size(), 2u);
}

TEST(JournalSession, CrashLineMatchesTheLineFormat) {
    TempDir dir;
    Session s(dir.path());
    // The start line has to be in the file first, because the crash lines are expected after it.
    wait_for_lines(s.file(), 1);
    std::string const report = "panic on thread 'main': fatal signal 11 (SIGSEGV)\n#0 \"frame\"\t\x01";
    ASSERT_TRUE(record_crash(*s.journal, "main", "fatal signal 11 (SIGSEGV)", report));
    std::string const huge(5000, '\n');  // escapes to 10,000 bytes: cut to the marker
    ASSERT_TRUE(record_crash(*s.journal, "main", "x", huge));
    // Read straight after the calls, with no flush and no end: when record_crash returns true, its
    // line is already in the file.
    auto lines = read_lines(s.file());
    ASSERT_EQ(lines.size(), 3u);
    Json const data = {{"backtrace", report}, {"info", "fatal signal 11 (SIGSEGV)"}, {"thread", "main"}};
    EXPECT_EQ(lines[1].dump(),
              Json::parse(build_line(lines[1]["t"], 1, kHostTag, JournalLevel::Error, kPanicEvent, data)).dump());
    // The raw text is compared as well, because parsed values would hide differences in key order,
    // spacing or escapes. The first getline skips the start line.
    std::istringstream raw(read_text(s.file()));
    std::string line;
    std::getline(raw, line);
    std::getline(raw, line);
    EXPECT_EQ(line, build_line(lines[1]["t"], 1, kHostTag, JournalLevel::Error, kPanicEvent, data));
    // Builds by hand the line as it would be without the cut, so that the marker can be checked
    // against its true length.
    std::string const whole = R"({"t":)" + std::to_string(lines[2]["t"].get<std::int64_t>()) +
                              R"(,"n":2,"src":"host","lvl":"error","ev":"host.panic","d":)" +
                              Json{{"backtrace", huge}, {"info", "x"}, {"thread", "main"}}.dump() + "}";
    EXPECT_EQ(lines[2]["d"], (Json{{"truncated", whole.size()}}));
    s.finish();
    // After the end the call reports false and adds nothing.
    EXPECT_FALSE(record_crash(*s.journal, "main", "after", "the end"));
}

// A crash right after a warn line: the line is already with the system, not in a buffer of ours.
TEST(JournalSession, WarnLineSurvivesSigkill) {
    TempDir dir;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child runs a journal on the real dependencies. It leaves through a signal or _exit, so
    // neither the test framework's shutdown nor the destructor that would remove the parent's
    // directory runs in it.
    if (child == 0) {
        auto opened = open(dir.path(), "4.12.0", system_deps());
        if (opened.is_error()) ::_exit(3);
        record(*opened.value(), JournalLevel::Warn, "about_to_die", Json{{"k", 1}});
        // Time for the writer thread to take the line from the channel. Without it the kill could
        // arrive while the line is still in the child's memory.
        std::this_thread::sleep_for(200ms);
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit shows which step failed: 3 when the journal did not open, 4 when the kill did
    // not take effect.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    auto list = list_sessions(dir.path());
    ASSERT_EQ(list.size(), 1u);
    auto lines = read_lines(list[0].path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["ev"], "about_to_die");
    EXPECT_EQ(lines[1]["lvl"], "warn");
    // The next run reads it as an unclean end.
    Session next(dir.path());
    EXPECT_FALSE(journal_status(next.journal.get())["previous"]["endedCleanly"]);
}

// ---- page events ----

TEST(JsEventDecoding, AcceptsBothForms) {
    // An event is either an object or an array in the order time, level, name, data. Unknown
    // members such as "extra" are ignored, and a null time or level reads the same as a missing
    // one.
    auto decoded = decode_js_events(Json::parse(R"([
        {"ev":"a","t":5,"lvl":"warn","d":{"k":1},"extra":true},
        [7,"error","b",[1]],
        [null,null,"c",null],
        {"ev":"d","t":null,"lvl":null,"d":null},
        {"ev":"e","t":9223372036854775807}
    ])"));
    ASSERT_FALSE(decoded.is_error()) << decoded.error();
    auto const& e = decoded.value();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].t, 5);
    EXPECT_EQ(e[0].lvl, "warn");
    EXPECT_EQ(e[0].d, (Json{{"k", 1}}));
    EXPECT_EQ(e[1].t, 7);
    EXPECT_EQ(e[1].ev, "b");
    EXPECT_EQ(e[1].d, Json::array({1}));
    EXPECT_FALSE(e[2].t);
    EXPECT_FALSE(e[2].lvl);
    EXPECT_TRUE(e[3].d.is_null());
    EXPECT_EQ(e[4].t, std::numeric_limits<std::int64_t>::max());
}

TEST(JsEventDecoding, RejectsTheWholeCall) {
    struct Case {
        char const* events;
        char const* reason;
    };
    // One bad event fails the whole list, as the row with a good event in front shows. The array
    // form needs exactly four elements, with null as the filler, and a time has to be a whole
    // number that fits a signed 64-bit integer.
    Case const cases[] = {
        {R"([{"t":1}])", "missing field `ev`"},
        {R"([{"ev":1}])", "invalid type: integer `1`, expected a string"},
        {R"([{"ev":null}])", "invalid type: null, expected a string"},
        {R"([{"ev":"x","t":"5"}])", "invalid type: string \"5\", expected i64"},
        {R"([{"ev":"x","t":1.5}])", "invalid type: floating point `1.5`, expected i64"},
        {R"([{"ev":"x","t":9223372036854775808}])", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"([{"ev":"x","lvl":2}])", "invalid type: integer `2`, expected a string"},
        {R"([{"ev":"ok"},{"ev":"x","lvl":{}}])", "invalid type: map, expected a string"},
        {R"([[1,"info","x"]])", "invalid length 3, expected struct JsEvent with 4 elements"},
        {R"([[1,"info","x",null,5]])", "invalid length 5, expected fewer elements in array"},
        {R"([["1","info","x",null]])", "invalid type: string \"1\", expected i64"},
        {R"(["x"])", "invalid type: string \"x\", expected struct JsEvent"},
        {R"({"ev":"x"})", "invalid type: map, expected a sequence"},
        {R"(null)", "invalid type: null, expected a sequence"},
    };
    for (auto const& c : cases) {
        auto decoded = decode_js_events(Json::parse(c.events));
        ASSERT_TRUE(decoded.is_error()) << c.events;
        EXPECT_EQ(decoded.error(), c.reason) << c.events;
    }
}

TEST(JsEventDecoding, DuplicateKeysInTheText) {
    // Repeated keys can only be seen in the text, since a parsed object has already kept one of
    // them. That is why this decoder takes the raw string.
    auto twice = decode_js_events_text(R"([{"ev":"a"},{"ev":"x","t":1,"t":2}])");
    ASSERT_TRUE(twice.is_error());
    EXPECT_EQ(twice.error(), "duplicate field `t`");
    EXPECT_TRUE(decode_js_events_text(R"([{"ev":"x","ev":"y"}])").is_error());
    // Inside the data a repeated key is the data's business.
    auto nested = decode_js_events_text(R"([{"ev":"x","d":{"k":1,"k":2}}, [1,"info","y",{"a":1,"a":2}]])");
    ASSERT_FALSE(nested.is_error()) << nested.error();
    // In the data the later value wins, with no error.
    EXPECT_EQ(nested.value()[0].d, (Json{{"k", 2}}));
    // Broken JSON comes back as an error result and is not thrown to the caller.
    EXPECT_TRUE(decode_js_events_text("[{").is_error());
}

TEST(JournalAppend, WritesPageEvents) {
    TempDir dir;
    Session s(dir.path());
    std::int64_t const now = s.deps.wall->load();
    Json events = Json::array();
    // A time ahead of the journal's clock is pulled back to now, while one in the past, even a
    // negative one, is kept. "WARN" is not an exact level word and so becomes info.
    events.push_back({{"ev", "future"}, {"t", now + 3'600'000}, {"lvl", "WARN"}});
    events.push_back({{"ev", "past"}, {"t", -5}, {"lvl", "error"}, {"d", {{"z", 1}, {"a", 2}}}});
    events.push_back(Json::array({now, "debug", "equal", nullptr}));
    // Starting at 3 makes the name match the position in the list, 600 events in total. The first
    // 500 are taken, so the last one written is e499.
    for (int i = 3; i < 600; ++i) events.push_back({{"ev", "e" + std::to_string(i)}});
    auto answer = append_page_events(s.journal.get(), events);
    ASSERT_FALSE(answer.is_error()) << answer.error();
    // The answer is null although 100 events were left out; the caller is not told of the cut.
    EXPECT_TRUE(answer.value().is_null());
    s.finish();
    auto lines = read_lines(s.file());
    ASSERT_EQ(lines.size(), 1u + 500u + 1u);
    EXPECT_EQ(lines[1], (Json{{"t", now}, {"n", 1}, {"src", "page"}, {"lvl", "info"}, {"ev", "future"}}));
    EXPECT_EQ(
        lines[2],
        (Json{{"t", -5}, {"n", 2}, {"src", "page"}, {"lvl", "error"}, {"ev", "past"}, {"d", {{"a", 2}, {"z", 1}}}}));
    EXPECT_EQ(lines[3]["t"], now);
    EXPECT_EQ(lines[3]["lvl"], "debug");
    for (std::size_t i = 1; i <= 500; ++i) EXPECT_EQ(lines[i]["n"], i);
    EXPECT_EQ(lines[500]["ev"], "e499");
    EXPECT_EQ(lines[501]["ev"], "session_end");
}

TEST(JournalAppend, InvalidCallRecordsNothing) {
    TempDir dir;
    Session s(dir.path());
    auto answer = append_page_events(s.journal.get(), Json::parse(R"([{"ev":"fine"},{"t":1}])"));
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error(), "invalid args `events` for command `journal_append`: missing field `ev`");
    s.finish();
    // Just the start and end lines. The list is checked in full before recording begins, so the
    // good first event is not written either.
    EXPECT_EQ(read_lines(s.file()).size(), 2u);
}

TEST(JournalCommands, AnswerWhileTheJournalIsOff) {
    testing::CommandHarness host;
    auto status = host.call("journal_status", Json::object());
    ASSERT_FALSE(status.is_error());
    EXPECT_EQ(status.value(), (Json{{"enabled", false}}));
    auto opened = host.call("journal_open_dir", Json::object());
    ASSERT_TRUE(opened.is_error());
    EXPECT_EQ(opened.error(), "journal is not running");
    // With the journal off, valid events are accepted and discarded, so the page need not know
    // whether it runs. Invalid ones still give the same error as with a running journal.
    auto appended = host.call("journal_append", Json{{"events", Json::array({{{"ev", "x"}}})}});
    ASSERT_FALSE(appended.is_error());
    EXPECT_TRUE(appended.value().is_null());
    auto invalid = host.call("journal_append", Json{{"events", Json::array({{{"t", 1}}})}});
    ASSERT_TRUE(invalid.is_error());
    EXPECT_EQ(invalid.error(), "invalid args `events` for command `journal_append`: missing field `ev`");
}

TEST(JournalCommands, OpensTheDirectoryWithoutAShell) {
    TempDir dir;
    Session s(dir.path());
    // The second argument is the program to start. The system's own error for a missing program
    // reaches the caller, so a failed start is not mistaken for success.
    auto missing = open_journal_dir(s.journal.get(), "lumetta-no-such-opener");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error(), "No such file or directory");
    // A program that exits at once without output, so the successful path can be tested without
    // opening a window.
    auto started = open_journal_dir(s.journal.get(), "true");
    ASSERT_FALSE(started.is_error()) << started.error();
    EXPECT_TRUE(started.value().is_null());
}

}  // namespace
}  // namespace lumetta::journal
