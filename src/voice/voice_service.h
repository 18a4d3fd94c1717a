#pragma once

#include "../lib/app_handle.h"
#include "../lib/json.h"
#include "../lib/paths.h"
#include "../lib/result.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace lumetta::voice {

class VoiceService;

// The host's call engine, started on the first voice command and alive until the process ends.
struct VoiceState {
    std::mutex mutex;
    std::unique_ptr<VoiceService> service;
    VoiceState();
    ~VoiceState();
};

// The engine for the page's bridge: every body answers a value or an error text.
class VoiceService {
public:
    // Events go to every page as "voice://event"; test-only settings are read from `env`.
    VoiceService(AppHandle& app, EnvReader const& env);
    ~VoiceService();

    Result<Json> connect(std::string const& url, std::string const& token);
    Json leave();
    Result<Json> publish_microphone();
    Result<Json> set_microphone_muted(bool muted);
    Result<Json> set_deafened(bool deafened);
    Result<Json> set_participant_volume(std::string const& identity, double volume);
    Result<Json> list_devices();
    Result<Json> set_devices(std::optional<std::string> input, std::optional<std::string> output);
    Result<Json> set_mic_setting(int id, double value);
    Result<Json> stats();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The engine of this state, made on first use.
VoiceService& service_of(VoiceState& state, AppHandle& app, EnvReader const& env);

// {available, reason}: whether GStreamer has every element the engine needs.
Json engine_available();

}  // namespace lumetta::voice
