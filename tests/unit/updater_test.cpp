/*
 * Exercises the updater from version comparison and manifest reading to package installation. The
 * first tests answer requests from a table, so status codes, manifests and addresses can be
 * checked without a network. The next group puts shell scripts on PATH in place of the system's
 * installers and reads their log to see what was run, and in what order. The last group joins both
 * halves: a local HTTPS server sends manifests and signed packages, and a package may reach the
 * installer only after its signature matches.
 */
#include "lib/updater.h"

#include "lib/update_manifest.h"

#include "../support/minisign_keys.h"
#include "../support/scratch_dir.h"
#include "../support/tls_server.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

namespace lumetta {
namespace {

// The length from sodium counts the closing NUL, which sodium writes into the buffer and pop_back
// then drops: "abc" needs 5 bytes and leaves 4 characters.
std::string base64(std::string const& text) {
    std::string out(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<unsigned char const*>(text.data()), text.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

// An ar archive header with a `debian-binary` member, enough to pass as a deb, followed by filler.
// No real dpkg could install it.
std::string const kDeb =
    std::string("!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n") + std::string(2048, 'd');

struct JournalLine {
    std::string level, event;
    Json data;
};

// Inputs with a fetcher that answers from a table and records what was asked.
struct FakeUpdater {
    // Looked up by the full address; one without an entry fails like an unreachable host.
    std::map<std::string, Result<HttpResponse>> responses;
    std::vector<std::string> fetched;
    std::vector<JournalLine> journal;

    // The functions put into the result hold `this`, so the FakeUpdater must outlive the inputs it
    // hands out.
    UpdaterInputs inputs(std::vector<std::string> endpoints, BundleKind bundle = BundleKind::Unknown) {
        UpdaterInputs in;
        in.endpoints = std::move(endpoints);
        in.current_version = "4.12.0";
        in.bundle = bundle;
        in.env = testing::env_of({});
        in.fetch = [this](HttpRequest const& request) -> Result<HttpResponse> {
            // Noted before the lookup, so failed requests are counted too.
            fetched.push_back(request.url);
            auto it = responses.find(request.url);
            if (it == responses.end()) return make_error("no route to " + request.url);
            return it->second;
        };
        // Runs nothing and answers with an error naming the program, so a test that unexpectedly
        // got as far as an installer would show it.
        in.run = [](ProcessRequest const& r) -> Result<ProcessOutcome> { return make_error("ran " + r.argv[0]); };
        in.record_and_flush = [this](std::string_view level, std::string_view event, Json data) {
            journal.push_back({std::string(level), std::string(event), std::move(data)});
        };
        return in;
    }
    void answer(std::string const& url, long status, std::string body) {
        // Replaces an earlier answer for the same address, which lets a test change the server's
        // reply between two checks.
        responses.insert_or_assign(url, Result<HttpResponse>(HttpResponse{status, std::move(body)}));
    }
};

TEST(UpdaterVersion, SemanticVersionOrder) {
    // Each version is lower than the next.
    char const* const ascending[] = {
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
        "1.0.0",       "4.11.99",       "4.12.0-rc.1",      "4.12.0",     "4.12.1",       "4.13.0-beta.1", "4.13.0",
        "10.0.0"};
    // Compares neighbours in both directions, so a comparison that ignored the order of its
    // arguments would fail.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        auto lower = parse_version(ascending[i]), higher = parse_version(ascending[i + 1]);
        ASSERT_TRUE(lower && higher) << ascending[i] << " / " << ascending[i + 1];
        EXPECT_LT(compare_versions(*lower, *higher), 0) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(compare_versions(*higher, *lower), 0) << ascending[i + 1] << " > " << ascending[i];
    }
    struct Same {
        char const *a, *b;
    };
    // Build metadata after `+` does not affect the order, and a leading `v` is accepted.
    for (auto [a, b] : {Same{"4.12.0", "4.12.0"}, Same{"4.12.0+build.7", "4.12.0"}, Same{"v4.12.0", "4.12.0"}})
        EXPECT_EQ(compare_versions(*parse_version(a), *parse_version(b)), 0) << a << " = " << b;
    // Refused are missing or extra parts, leading zeros, empty identifiers, stray characters, and
    // a number too large for 64 bits.
    for (char const* bad : {"", "4.12", "4.12.0.1", "04.12.0", "4.012.0", "4.12.0-", "4.12.0-01", "4.12.0-a..b",
                            "4.12.0+", "4.12.x", "x", "4.12.0 ", "99999999999999999999.0.0"})
        EXPECT_FALSE(parse_version(bad)) << bad;
    // The text form drops the leading `v` but keeps the pre-release and build parts.
    EXPECT_EQ(version_text(*parse_version("v4.13.0-rc.1+b5")), "4.13.0-rc.1+b5");
}

TEST(UpdaterCheck, StatusCodesAndVersions) {
    std::string const a = "https://a.example/latest.json", b = "https://b.example/latest.json";
    std::string const manifest_for =
        R"({"version":"%V%","platforms":{"linux-x86_64":{"url":"https://a.example/p","signature":"s"}}})";
    // Puts the version in place of %V%, so the rows differ in nothing but the version.
    auto manifest = [&](std::string version) { return std::regex_replace(manifest_for, std::regex("%V%"), version); };
    struct Case {
        char const* what;
        long status;
        std::string body;
        // Null means there is no update; otherwise this is the new version as text.
        Json answer;
        // Empty when the check is expected to succeed, which includes finding no update.
        std::string error;
    };
    // The current version is 4.12.0. So 4.12.0+7 counts as equal and 4.12.0-rc.2 as older, and
    // neither is offered. `v4.12.1` is offered without its `v`.
    Case const cases[] = {
        {"no content", 204, "", nullptr, ""},
        {"server error", 500, "oops", nullptr, "Could not fetch a valid release JSON from the remote"},
        {"not found", 404, "", nullptr, "Could not fetch a valid release JSON from the remote"},
        {"same version", 200, manifest("4.12.0"), nullptr, ""},
        {"same version, other build", 200, manifest("4.12.0+7"), nullptr, ""},
        {"older", 200, manifest("4.11.9"), nullptr, ""},
        {"pre-release of this version", 200, manifest("4.12.0-rc.2"), nullptr, ""},
        {"newer", 200, manifest("4.13.0"), "4.13.0", ""},
        {"newer with v", 200, manifest("v4.12.1"), "4.12.1", ""},
    };
    for (auto const& c : cases) {
        // A new object for each row, so no answer or request carries over.
        FakeUpdater fake;
        fake.answer(a, c.status, c.body);
        auto answer = check_for_update(fake.inputs({a}));
        if (c.error.empty()) {
            ASSERT_FALSE(answer.is_error()) << c.what << ": " << answer.error();
            EXPECT_EQ(answer.value(), c.answer) << c.what;
        } else {
            ASSERT_TRUE(answer.is_error()) << c.what;
            EXPECT_EQ(answer.error(), c.error) << c.what;
        }
    }

    // A failing endpoint hands over to the next; 204 ends the check at once.
    FakeUpdater fake;
    fake.answer(a, 503, "");
    fake.answer(b, 200, manifest("5.0.0"));
    EXPECT_EQ(check_for_update(fake.inputs({a, b})).value(), "5.0.0");
    fake.answer(a, 204, "");
    EXPECT_EQ(check_for_update(fake.inputs({a, b})).value(), nullptr);
    // The first check asked `a`, failed and went on to `b`; the second got 204 from `a` and never
    // asked `b`.
    EXPECT_EQ(fake.fetched, (std::vector<std::string>{a, b, a}));
    // With every endpoint failing, the last one's error is the answer.
    FakeUpdater unreachable;
    unreachable.answer(a, 500, "");
    // `a` fails with a status and `b` has no entry in the table, so the two errors differ and show
    // which one is kept.
    EXPECT_EQ(check_for_update(unreachable.inputs({a, b})).error(), "no route to " + b);
}

TEST(UpdaterCheck, ManifestErrors) {
    std::string const url = "https://u.example/latest.json";
    struct Case {
        char const* what;
        std::string body;
        BundleKind bundle;
        std::string error;  // a prefix
    };
    // The version is judged before the address: `4.13` is reported although that manifest has no
    // `url` either. A `pub_date` must be a real day, and 2023 had no 29 February. A packaged copy
    // names both keys it tried, the deb one first.
    Case const cases[] = {
        {"not JSON", "<html>", BundleKind::Unknown, "parse error"},
        {"not an object", "[1]", BundleKind::Unknown, "invalid type: sequence, expected a map"},
        {"no version", R"({"url":"https://x/p","signature":"s"})", BundleKind::Unknown, "missing field `version`"},
        {"version not text", R"({"version":4})", BundleKind::Unknown, "invalid value for `version`: "},
        {"version not semantic", R"({"version":"4.13"})", BundleKind::Unknown,
         "invalid value for `version`: \"4.13\" is not a semantic version"},
        {"bad pub_date", R"({"version":"4.13.0","pub_date":"yesterday","url":"https://x/p","signature":"s"})",
         BundleKind::Unknown, "invalid value for `pub_date`: "},
        {"impossible pub_date",
         R"({"version":"4.13.0","pub_date":"2023-02-29T10:00:00Z","url":"https://x/p","signature":"s"})",
         BundleKind::Unknown, "invalid value for `pub_date`: "},
        {"no url", R"({"version":"4.13.0","signature":"s"})", BundleKind::Unknown,
         "the `url` field was not set on the updater response"},
        {"no signature", R"({"version":"4.13.0","url":"https://x/p"})", BundleKind::Unknown,
         "the `signature` field was not set on the updater response"},
        {"other platform only",
         R"({"version":"4.13.0","platforms":{"windows-x86_64":{"url":"https://x/p","signature":"s"}}})",
         BundleKind::Unknown, "the platform `linux-x86_64` was not found in the response `platforms` object"},
        {"other platform only, packaged",
         R"({"version":"4.13.0","platforms":{"darwin-aarch64":{"url":"https://x/p","signature":"s"}}})",
         BundleKind::Deb,
         "None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were found in the response "
         "`platforms` object"},
        {"platform entry without signature",
         R"({"version":"4.13.0","platforms":{"linux-x86_64":{"url":"https://x/p"}}})", BundleKind::Unknown,
         "missing field `signature` in platform `linux-x86_64`"},
    };
    for (auto const& c : cases) {
        FakeUpdater fake;
        fake.answer(url, 200, c.body);
        auto answer = check_for_update(fake.inputs({url}, c.bundle));
        // The streamed text is evaluated only if the assertion fails, that is, when there is a
        // value to print.
        ASSERT_TRUE(answer.is_error()) << c.what << ": " << answer.value().dump();
        // Compares just the expected prefix, because the parsers may add details of their own
        // after it.
        EXPECT_EQ(answer.error().substr(0, c.error.size()), c.error) << c.what << ": " << answer.error();
    }
    FakeUpdater none;
    EXPECT_EQ(check_for_update(none.inputs({})).error(), "Updater does not have any endpoints set.");

    // Good manifests: well-formed dates, and the package kind's own entry before the generic one.
    FakeUpdater fake;
    // 2024 is a leap year, so the day exists; second 60, a fraction and an offset must be accepted
    // as well.
    fake.answer(url, 200, R"({"version":"4.13.0","notes":"n","pub_date":"2024-02-29T23:59:60.5+01:00",
        "platforms":{"linux-x86_64":{"url":"https://x/any","signature":"a"},
                     "linux-x86_64-deb":{"url":"https://x/deb","signature":"d"}}})");
    auto deb = check_update(fake.inputs({url}, BundleKind::Deb));
    ASSERT_FALSE(deb.is_error()) << deb.error();
    EXPECT_EQ(deb.value()->url, "https://x/deb");
    // The manifest has no entry for AppImages, so the generic one is used.
    EXPECT_EQ(check_update(fake.inputs({url}, BundleKind::AppImage)).value()->url, "https://x/any");
}

TEST(UpdaterCheck, OnlyHttpsIsFetched) {
    FakeUpdater fake;
    auto answer = check_for_update(fake.inputs({"http://u.example/latest.json"}));
    EXPECT_EQ(answer.error(), "update addresses must use https: http://u.example/latest.json");
    // The address is refused before the fetcher is called, not after a failed request.
    EXPECT_TRUE(fake.fetched.empty());

    std::string const url = "https://u.example/latest.json";
    // Here the manifest comes over https but points to a package over plain http; each address is
    // checked by itself.
    fake.answer(url, 200, R"({"version":"4.13.0","url":"http://u.example/p.deb","signature":"s"})");
    auto install = install_update(fake.inputs({url}, BundleKind::Deb));
    EXPECT_EQ(install.error(), "update addresses must use https: http://u.example/p.deb");
    // The manifest alone was fetched; the package request was never made.
    EXPECT_EQ(fake.fetched, (std::vector<std::string>{url}));
}

TEST(UpdaterCheck, PlaceholdersAreFilledIn) {
    EXPECT_EQ(endpoint_address("https://u/{{target}}/{{arch}}/{{current_version}}?b={{bundle_type}}", "4.12.0",
                               BundleKind::Deb),
              "https://u/linux/x86_64/4.12.0?b=deb");
    // The braces may also arrive percent-encoded, with hex digits in either case.
    EXPECT_EQ(
        endpoint_address("https://u/%7B%7Bcurrent_version%7D%7D/%7b%7btarget%7d%7d", "4.12.0", BundleKind::Unknown),
        "https://u/4.12.0/linux");
    EXPECT_EQ(endpoint_address("https://u/latest.json", "4.12.0", BundleKind::Rpm), "https://u/latest.json");
}

TEST(UpdaterInstall, NoUpdateMeansNoRecordAndNoDownload) {
    FakeUpdater fake;
    std::string const url = "https://u.example/latest.json";
    fake.answer(url, 200, R"({"version":"4.12.0","url":"https://u.example/p","signature":"s"})");
    EXPECT_EQ(install_update(fake.inputs({url})).value(), nullptr);
    EXPECT_TRUE(fake.journal.empty());
    // One request, the manifest's: the version equals the current one, so no download follows.
    EXPECT_EQ(fake.fetched.size(), 1u);
    fake.answer(url, 500, "");
    EXPECT_EQ(install_update(fake.inputs({url})).error(), "Could not fetch a valid release JSON from the remote");
    // A failed check also leaves no record; that is written only once there is an update to
    // install.
    EXPECT_TRUE(fake.journal.empty());
}

TEST(UpdaterInstall, TheCompiledInUpdaterIsUsable) {
    // A home directory that does not exist must not stop the configuration from loading. The
    // recorder passed in discards what it gets.
    auto inputs = configured_updater(testing::env_of({{"HOME", "/nonexistent"}}), [](std::string_view, std::string_view, Json) {});
    ASSERT_FALSE(inputs.is_error()) << inputs.error();
    // The number is spelled out here, so a change of the built-in version needs this line changed
    // too.
    EXPECT_EQ(inputs.value().current_version, "4.12.0");
    ASSERT_EQ(inputs.value().endpoints.size(), 1u);
    // rfind with position 0 tests for a prefix: it gives 0 if the text starts with it and npos
    // otherwise.
    EXPECT_EQ(inputs.value().endpoints[0].rfind("https://", 0), 0u);
    EXPECT_NE(inputs.value().endpoints[0].find("/latest.json"), std::string::npos);
    EXPECT_EQ(platform_keys(BundleKind::Unknown), (std::vector<std::string>{"linux-x86_64"}));
}

// Programs that stand in for the system's installers: each records its argv (and input) in a log.
class FakePrograms {
public:
    explicit FakePrograms(std::filesystem::path dir) : m_dir(std::move(dir)) {
        std::filesystem::create_directories(bin());
    }

    std::filesystem::path bin() const { return m_dir / "bin"; }
    std::filesystem::path log() const { return m_dir / "argv.log"; }
    // The log appears with the first program run, so a missing file reads as "" and means that
    // nothing was started.
    std::string log_text() const { return std::filesystem::exists(log()) ? testing::read_text(log()) : ""; }

    // `body` runs after the argv line is logged; $LOG names the log.
    void add(std::string const& name, std::string const& body) const {
        auto path = bin() / name;
        // Writes a script that appends its name and arguments, joined by spaces, as one line.
        // Calling `pkexec dpkg -i X` logs `pkexec dpkg -i X`. The log path sits in single quotes,
        // so it must not contain one.
        testing::write_text(path, "#!/bin/sh\nLOG='" + log().string() + "'\nprintf '%s\\n' \"" + name +
                                      " $*\" >> \"$LOG\"\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
    }

    // Only the fake programs are on PATH, so a real installer is never found.
    EnvReader env(std::string extra_path = "") const {
        // `extra_path` is appended as it is and so has to begin with a colon. TMPDIR points into
        // the test's directory, where leftover temporary files can be looked for.
        return testing::env_of({{"PATH", bin().string() + extra_path}, {"TMPDIR", m_dir.string()}});
    }

private:
    std::filesystem::path m_dir;
};

class UpdaterPrograms : public ::testing::Test {
protected:
    InstallTarget target(BundleKind kind, std::string extra_path = "") {
        // The same environment serves the target itself and the runner that starts its programs,
        // so both see the fake PATH.
        auto env = programs.env(extra_path);
        return InstallTarget{kind, {}, env, spawn_runner(env)};
    }
    testing::ScratchDir scratch;
    // Built from `scratch`, so it must stay declared after it: members are initialized in the
    // order of declaration.
    FakePrograms programs{scratch.path()};
};

TEST_F(UpdaterPrograms, PackagesGoThroughPkexecFirst) {
    // The arguments are `dpkg -i <package>`, so $3 is the package file. It is copied because the
    // original is deleted once the install ends.
    programs.add("pkexec", "/bin/cp \"$3\" \"$LOG.package\"; exit 0");
    ASSERT_FALSE(install_package(target(BundleKind::Deb), kDeb).is_error());
    auto log = programs.log_text();
    EXPECT_EQ(log.rfind("pkexec dpkg -i " + scratch.path().string() + "/lumetta-update-", 0), 0u) << log;
    EXPECT_NE(log.find("/lumetta-update.deb\n"), std::string::npos) << log;
    // The copy shows that the installer was given the exact bytes, not merely a file with the
    // right name.
    EXPECT_EQ(testing::read_text(programs.log().string() + ".package"), kDeb);
    // The private temporary directory is gone afterwards.
    for (auto const& entry : std::filesystem::directory_iterator(scratch.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("lumetta-update-", 0), std::string::npos) << entry.path();

    // Four magic bytes mark an rpm. The explicit length 4 takes them as raw bytes.
    std::string rpm = std::string("\xED\xAB\xEE\xDB", 4) + std::string(200, 'r');
    // Starts a new log, so the search below cannot match the deb run.
    std::filesystem::remove(programs.log());
    ASSERT_FALSE(install_package(target(BundleKind::Rpm), rpm).is_error());
    EXPECT_NE(programs.log_text().find("pkexec rpm -U "), std::string::npos);
}

TEST_F(UpdaterPrograms, WhenPkexecFailsSudoGetsThePasswordFromADialog) {
    // Any other installer path is tried only because this fails; the status itself is not what the
    // test looks at.
    programs.add("pkexec", "exit 126");
    programs.add("zenity", "printf 'hunter2\\n'");
    // Logs the line received on standard input, to prove that the dialog's output was handed to
    // `sudo -S`.
    programs.add("sudo", "read -r pw; printf 'input=%s\\n' \"$pw\" >> \"$LOG\"");
    ASSERT_FALSE(install_package(target(BundleKind::Deb), kDeb).is_error());
    std::stringstream lines(programs.log_text());
    std::vector<std::string> got;
    // Cuts each line at the first " /" to drop the package path, which changes with every run.
    // Without that text find gives npos and the whole line is kept.
    for (std::string line; std::getline(lines, line);) got.push_back(line.substr(0, line.find(" /")));
    EXPECT_EQ(got, (std::vector<std::string>{"pkexec dpkg -i",
                                             "zenity --password --title=Authentication Required "
                                             "--text=Enter your password to install the update:",
                                             "sudo -S dpkg -i", "input=hunter2"}));
}

// No `zenity` script is added, so the lookup on PATH finds nothing and has to go on to kdialog.
TEST_F(UpdaterPrograms, KdialogAsksWhenZenityIsMissing) {
    programs.add("pkexec", "exit 1");
    programs.add("kdialog", "printf 'pw\\n'");
    programs.add("sudo", "cat > /dev/null");
    ASSERT_FALSE(install_package(target(BundleKind::Deb), kDeb).is_error());
    EXPECT_NE(programs.log_text().find("kdialog --password Enter your password to install the update:\n"),
              std::string::npos);
}

TEST_F(UpdaterPrograms, InstallFailuresAreReported) {
    struct Case {
        char const* what;
        std::vector<std::pair<std::string, std::string>> programs;
        std::string package;
        std::string error;
        // `ran` means that some program was started, `sudo_ran` that the last resort was reached.
        bool ran, sudo_ran;
    };
    // The rows fail one stage later each time: the package check before any program runs, the
    // search for a dialog, the password, and at last the installer under sudo. In the two middle
    // rows sudo is present but must not be started.
    Case const cases[] = {
        {"not a deb", {{"pkexec", "exit 0"}}, "PK\x03\x04 a zip", "update is not a valid deb package", false, false},
        {"no dialog",
         {{"pkexec", "exit 1"}, {"sudo", "exit 0"}},
         kDeb,
         "the update could not be installed: no password dialog (zenity or kdialog) was found",
         true,
         false},
        {"dialog cancelled",
         {{"pkexec", "exit 1"}, {"zenity", "exit 1"}, {"sudo", "exit 0"}},
         kDeb,
         "the update was not installed: no password was given",
         true,
         false},
        {"sudo refused",
         {{"pkexec", "exit 1"}, {"zenity", "echo pw"}, {"sudo", "cat >/dev/null; exit 1"}},
         kDeb,
         "the update could not be installed: dpkg exited with status 1",
         true,
         true},
    };
    for (auto const& c : cases) {
        // Removes the previous row's scripts and log; a leftover zenity, for example, would spoil
        // the row that expects no dialog.
        std::filesystem::remove_all(programs.bin());
        std::filesystem::create_directories(programs.bin());
        std::filesystem::remove(programs.log());
        for (auto const& [name, body] : c.programs) programs.add(name, body);
        auto installed = install_package(target(BundleKind::Deb), c.package);
        ASSERT_TRUE(installed.is_error()) << c.what;
        EXPECT_EQ(installed.error(), c.error) << c.what;
        EXPECT_EQ(!programs.log_text().empty(), c.ran) << c.what;
        EXPECT_EQ(programs.log_text().find("sudo -S") != std::string::npos, c.sudo_ran) << c.what;
    }
    // Checks the length limit from both sides: 4 + 93 = 97 bytes are accepted, 4 + 92 = 96 are
    // refused, although both start with the magic bytes.
    EXPECT_TRUE(is_rpm_package(std::string("\xED\xAB\xEE\xDB", 4) + std::string(93, 'r')));
    EXPECT_FALSE(is_rpm_package(std::string("\xED\xAB\xEE\xDB", 4) + std::string(92, 'r')));
    // A valid deb is still refused when the copy was installed as an rpm: the kind decides which
    // check applies.
    auto rpm = install_package(target(BundleKind::Rpm), kDeb);
    EXPECT_EQ(rpm.error(), "update is not a valid rpm package");
}

TEST_F(UpdaterPrograms, AnAppImageIsReplacedInPlace) {
    auto image = scratch / "apps" / "Lumetta.AppImage";
    std::filesystem::create_directories(image.parent_path());
    testing::write_text(image, "old image");
    ::chmod(image.c_str(), 0751);
    // Adds the system directories after the fake one, which is empty in this test.
    auto t = target(BundleKind::AppImage, ":/usr/bin:/bin");
    t.appimage = image;

    // The literal is split because a hex escape takes every hex digit that follows: in "\x7fELF"
    // the E would become part of the number.
    ASSERT_FALSE(install_package(t,
                                 "\x7f"
                                 "ELF new image")
                     .is_error());
    EXPECT_EQ(testing::read_text(image),
              "\x7f"
              "ELF new image");
    struct stat st {};
    ASSERT_EQ(::stat(image.c_str(), &st), 0);
    // 0751 is an unusual mode, so finding it again shows it was carried over from the old image
    // and not set by default.
    EXPECT_EQ(st.st_mode & 07777, 0751u);

    // A gzip-compressed tar archive holding the image.
    auto staging = scratch / "staging";
    // The image lies one directory down in the archive, so it has to be searched for and not just
    // expected at the top.
    std::filesystem::create_directories(staging / "Lumetta-4.13.0");
    testing::write_text(staging / "Lumetta-4.13.0" / "Lumetta.AppImage", "image from the archive");
    auto archive = scratch / "update.tar.gz";
    // Uses the test process's own environment, because the fake PATH is no place to look for a
    // real tar.
    auto packed = spawn_runner(process_env())(ProcessRequest{
        {"tar", "-czf", archive.string(), "-C", staging.string(), "Lumetta-4.13.0"}, std::nullopt, false});
    ASSERT_TRUE(!packed.is_error() && packed.value().exit_code == 0);
    ASSERT_FALSE(install_package(t, testing::read_text(archive)).is_error());
    EXPECT_EQ(testing::read_text(image), "image from the archive");
    ASSERT_EQ(::stat(image.c_str(), &st), 0);
    // Checked again, since the image from the archive was written with a mode of its own.
    EXPECT_EQ(st.st_mode & 07777, 0751u);

    // Without a known kind there is no way to replace this copy, and the content is not even
    // examined.
    auto not_appimage = target(BundleKind::Unknown);
    EXPECT_EQ(install_package(not_appimage, "x").error(),
              "this copy of Lumetta is neither an AppImage nor from a package, so it cannot update itself");
}

// The whole path against a real HTTPS server, with packages signed by the minisign tool.
class UpdaterHttps : public ::testing::Test {
protected:
    // Runs once for the suite, so its tests share one server and two key pairs. The directory
    // comes first because the others keep their files in it.
    static void SetUpTestSuite() {
        scratch = new testing::ScratchDir();
        server = new testing::TlsServer(*scratch / "server");
        keys = new testing::MinisignKeys(testing::MinisignKeys::generate(scratch->path(), "release"));
        other = new testing::MinisignKeys(testing::MinisignKeys::generate(scratch->path(), "other"));
    }
    static void TearDownTestSuite() {
        // Deletes in reverse order: the directory goes last, after the server that uses it.
        delete other;
        delete keys;
        delete server;
        delete scratch;
    }
    void SetUp() override {
        // A server that failed to start ends each test here with its log, instead of a puzzling
        // connection error later.
        ASSERT_TRUE(server->running()) << testing::read_text(*scratch / "server" / "s_server.log");
    }

    UpdaterInputs inputs(std::string const& endpoint, BundleKind bundle = BundleKind::Unknown) {
        UpdaterInputs in;
        in.endpoints = {server->url(endpoint)};
        // The updater expects the whole public key text, wrapped once more in base64.
        in.pubkey = base64(keys->public_text());
        in.current_version = "4.12.0";
        in.bundle = bundle;
        in.env = programs.env();
        // Accepts the test server's own authority, which the system does not know.
        in.fetch = https_fetcher(TlsSettings{server->ca_file().string(), ""}, "Lumetta/4.12.0 (test)");
        in.run = spawn_runner(in.env);
        // Holds `this`, which is fine as the fixture lives until its test ends. A new fixture for
        // each test also means an empty journal.
        in.record_and_flush = [this](std::string_view level, std::string_view event, Json data) {
            journal.push_back({std::string(level), std::string(event), std::move(data)});
        };
        return in;
    }

    // Publishes 4.13.0 as a Debian package; `signer` signs `signed_bytes`, the server sends `served`.
    void publish(std::string const& manifest_name, testing::MinisignKeys const& signer, std::string const& signed_bytes,
                 std::string const& served) {
        auto file = *scratch / "lumetta_4.13.0_amd64.deb";
        testing::write_text(file, signed_bytes);
        // Signs the file on disk, which holds `signed_bytes`. What the server sends can differ,
        // and that is how a tampered download is made.
        auto signature = signer.sign(file, "timestamp:1700000000\tfile:lumetta_4.13.0_amd64.deb");
        server->serve(manifest_name + ".deb", "200 OK", served, "Content-Type: application/octet-stream\r\n");
        // Offers the deb entry alone, so callers have to pass BundleKind::Deb; an unknown kind
        // looks just for `linux-x86_64` and would find nothing.
        Json manifest = {
            {"version", "4.13.0"},
            {"notes", "Faster start"},
            {"pub_date", "2024-05-01T12:00:00Z"},
            {"platforms",
             {{"linux-x86_64-deb", {{"url", server->url(manifest_name + ".deb")}, {"signature", base64(signature)}}}}}};
        server->serve(manifest_name, "200 OK", manifest.dump(), "Content-Type: application/json\r\n");
    }

    static testing::ScratchDir* scratch;
    static testing::TlsServer* server;
    static testing::MinisignKeys* keys;
    static testing::MinisignKeys* other;
    testing::ScratchDir local;
    // Declared after `local`, whose path it needs. Both are new for each test, so the argv log
    // starts out missing.
    FakePrograms programs{local.path()};
    std::vector<JournalLine> journal;
};

// Null until SetUpTestSuite fills them in.
testing::ScratchDir* UpdaterHttps::scratch = nullptr;
testing::TlsServer* UpdaterHttps::server = nullptr;
testing::MinisignKeys* UpdaterHttps::keys = nullptr;
testing::MinisignKeys* UpdaterHttps::other = nullptr;

TEST_F(UpdaterHttps, CheckAnswersByStatusAndVersion) {
    // Repeats some table-driven cases over a real connection, to check that status and body
    // survive the HTTPS fetcher.
    server->serve("e204", "204 No Content", "");
    server->serve("e500", "500 Internal Server Error", "broken");
    server->serve("same.json", "200 OK", R"({"version":"4.12.0","url":"https://x/p","signature":"s"})");
    server->serve("newer.json", "200 OK", R"({"version":"4.13.0","url":"https://x/p","signature":"s"})");
    EXPECT_EQ(check_for_update(inputs("e204")).value(), nullptr);
    EXPECT_EQ(check_for_update(inputs("e500")).error(), "Could not fetch a valid release JSON from the remote");
    EXPECT_EQ(check_for_update(inputs("same.json")).value(), nullptr);
    auto newer = check_for_update(inputs("newer.json"));
    ASSERT_FALSE(newer.is_error()) << newer.error();
    EXPECT_EQ(newer.value(), "4.13.0");
}

TEST_F(UpdaterHttps, TheServerMustBeTrustedAndStayOnHttps) {
    server->serve("newer.json", "200 OK", R"({"version":"4.13.0","url":"https://x/p","signature":"s"})");
    auto untrusted = inputs("newer.json");
    // The system's own authorities do not know the test CA.
    untrusted.fetch = https_fetcher(system_tls(testing::env_of({})), "t");
    auto answer = check_for_update(untrusted);
    ASSERT_TRUE(answer.is_error());
    // The message must name the address asked for; the reason after the colon comes from the TLS
    // side and is checked only for the word "certificate".
    EXPECT_EQ(answer.error().rfind("error sending request for url (" + server->url("newer.json") + "): ", 0), 0u)
        << answer.error();
    EXPECT_NE(answer.error().find("certificate"), std::string::npos) << answer.error();

    // Same host and port but plain http, so the scheme is the one thing that can make the redirect
    // unacceptable.
    std::string const plain = "http://127.0.0.1:" + std::to_string(server->port()) + "/newer.json";
    server->serve("moved", "302 Found", "", "Location: " + plain + "\r\n");
    auto redirected = check_for_update(inputs("moved"));
    ASSERT_TRUE(redirected.is_error());
    EXPECT_NE(redirected.error().find("http"), std::string::npos) << redirected.error();
}

TEST_F(UpdaterHttps, AVerifiedPackageIsInstalled) {
    // Signed and served bytes are the same and the key is the expected one, so nothing should stop
    // the install.
    publish("good.json", *keys, kDeb, kDeb);
    programs.add("pkexec", "/bin/cp \"$3\" \"$LOG.package\"");
    auto answer = install_update(inputs("good.json", BundleKind::Deb));
    ASSERT_FALSE(answer.is_error()) << answer.error();
    EXPECT_EQ(answer.value(), nullptr);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].level, "info");
    EXPECT_EQ(journal[0].event, "update_install_started");
    // The record names the running version and the one from the manifest.
    EXPECT_EQ(journal[0].data, (Json{{"from", "4.12.0"}, {"to", "4.13.0"}}));
    EXPECT_EQ(programs.log_text().rfind("pkexec dpkg -i ", 0), 0u);
    EXPECT_EQ(testing::read_text(programs.log().string() + ".package"), kDeb);
}

TEST_F(UpdaterHttps, NothingUnverifiedIsInstalled) {
    // Would succeed if it were called, so an empty log proves that the updater itself stopped.
    programs.add("pkexec", "exit 0");
    std::string tampered = kDeb;
    // Changes the last filler byte only. Length and header stay right, so it takes the signature
    // to notice.
    tampered.back() = 'X';
    struct Case {
        char const* what;
        testing::MinisignKeys const* signer;
        std::string served;
        std::string error;
    };
    // The first row has intact bytes signed by a different key; the other two have the right key
    // but altered bytes. The errors tell the two apart.
    Case const cases[] = {
        {"wrong key", other, kDeb, "the update's signature is not valid: the signature was made with key "},
        {"tampered package", keys, tampered,
         "the update's signature is not valid: the signature does not match the file"},
        {"truncated package", keys, kDeb.substr(0, 100),
         "the update's signature is not valid: the signature does not match the file"},
    };
    for (auto const& c : cases) {
        // The rows share one fixture, so the previous row's record must go before the count below.
        journal.clear();
        publish("bad.json", *c.signer, kDeb, c.served);
        auto answer = install_update(inputs("bad.json", BundleKind::Deb));
        ASSERT_TRUE(answer.is_error()) << c.what;
        // The prefix ends before the key's identifier, which is new in every run.
        EXPECT_EQ(answer.error().substr(0, c.error.size()), c.error) << c.what << ": " << answer.error();
        // The record was written before the download, and stays.
        EXPECT_EQ(journal.size(), 1u) << c.what;
        EXPECT_EQ(programs.log_text(), "") << c.what;
    }

    publish("gone.json", *keys, kDeb, kDeb);
    // Replaces the package that publish has just put up, leaving a valid manifest that points to a
    // missing file.
    server->serve("gone.json.deb", "404 Not Found", "");
    EXPECT_EQ(install_update(inputs("gone.json", BundleKind::Deb)).error(), "Download request failed with status: 404");
    EXPECT_EQ(programs.log_text(), "");
}

}  // namespace
}  // namespace lumetta
