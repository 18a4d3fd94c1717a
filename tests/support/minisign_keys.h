/*
 * Drives the minisign program to make real keys and signatures, so tests have material that comes
 * from outside the code under test. Generate a pair first, then sign files with it; both steps
 * leave their files on disk, and the texts are read back from there.
 */
#pragma once

#include "lib/process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lumetta::testing {

// A file that cannot be opened reads as an empty text, without an error.
inline std::string read_text(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_text(std::filesystem::path const& path, std::string const& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A minisign key pair made with the minisign tool itself, without a password.
struct MinisignKeys {
    std::filesystem::path public_file;
    std::filesystem::path secret_file;

    // The name "a" gives a.pub and a.key in `dir`. The paths are returned even when the tool
    // fails; the failed expectation is what marks the test.
    static MinisignKeys generate(std::filesystem::path const& dir, std::string const& name) {
        MinisignKeys keys{dir / (name + ".pub"), dir / (name + ".key")};
        // -W makes a key without a password, so neither this run nor later signing stops at a
        // prompt.
        auto outcome = spawn_runner(process_env())(
            ProcessRequest{{"minisign", "-G", "-W", "-p", keys.public_file.string(), "-s", keys.secret_file.string()},
                           std::nullopt,
                           true});
        EXPECT_FALSE(outcome.is_error()) << outcome.error();
        if (!outcome.is_error()) {
            EXPECT_EQ(outcome.value().exit_code, 0);
        }
        return keys;
    }

    std::string public_text() const { return read_text(public_file); }

    // Signs `file` (prehashed unless `legacy`) and answers the signature file's text.
    std::string sign(std::filesystem::path const& file, std::string const& trusted_comment, bool legacy = false) const {
        // The suffix is added to the whole name: "app.bin" is signed into "app.bin.minisig".
        auto signature = file.string() + ".minisig";
        std::vector<std::string> argv{"minisign", "-S",      "-s", secret_file.string(), "-m", file.string(),
                                      "-x",       signature, "-t", trusted_comment};
        if (legacy) argv.push_back("-l");
        auto outcome = spawn_runner(process_env())(ProcessRequest{argv, std::nullopt, true});
        EXPECT_FALSE(outcome.is_error()) << outcome.error();
        // The expectation above does not stop the function, so the value may be read only after
        // this check.
        if (!outcome.is_error()) {
            EXPECT_EQ(outcome.value().exit_code, 0);
        }
        return read_text(signature);
    }
};

}  // namespace lumetta::testing
