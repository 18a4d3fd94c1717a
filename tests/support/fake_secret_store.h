/*
 * Keeps secrets and mirror marks in maps, so key store logic can be tested without a real key
 * store. Tests fill or inspect the public members directly, and switch failures on through them; a
 * set failure stays in force until the test clears it.
 */
#pragma once

#include "lib/keystore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumetta::testing {

// A key store in memory that can be told to fail, and remembers what was asked of it.
class FakeSecretStore : public SecretStore {
public:
    KeyStoreRead read(std::string const& account) override {
        // Recorded before the failure check, here and in the other two methods, so failed attempts
        // show up in the calls as well.
        calls.push_back("read " + account);
        if (fail_read) return *fail_read;
        auto it = entries.find(account);
        if (it == entries.end()) return KeyStoreError{KeyStoreOutcome::NoEntry, "no entry"};
        return it->second;
    }
    KeyStoreStatus write(std::string const& account, std::string const& value) override {
        calls.push_back("write " + account);
        // A forced failure returns before the map is touched, so the old value survives.
        if (fail_write) return fail_write;
        entries[account] = value;
        return std::nullopt;
    }
    KeyStoreStatus remove(std::string const& account) override {
        calls.push_back("remove " + account);
        if (fail_remove) return fail_remove;
        // Removing an absent account is reported as NoEntry, not as success.
        if (entries.erase(account) == 0) return KeyStoreError{KeyStoreOutcome::NoEntry, "no entry"};
        return std::nullopt;
    }

    std::map<std::string, std::string> entries;
    std::optional<KeyStoreError> fail_read, fail_write, fail_remove;
    std::vector<std::string> calls;
};

// The mirror record in memory; `fail_put` makes every put fail.
class MemoryMirrorRecord : public MirrorRecord {
public:
    std::optional<std::string> get(std::string const& account) override {
        auto it = marks.find(account);
        if (it == marks.end()) return std::nullopt;
        return it->second;
    }
    bool put(std::string const& account, std::string const& mark) override {
        if (fail_put) return false;
        // An empty mark erases the entry, so a later get answers nothing instead of an empty
        // string.
        if (mark.empty())
            marks.erase(account);
        else
            marks[account] = mark;
        return true;
    }

    std::map<std::string, std::string> marks;
    bool fail_put = false;
};

}  // namespace lumetta::testing
