/*
 * Runs the call session on an engine thread of its own and offers it to other threads as blocking
 * calls. A public method posts a task to the io_context and waits: run() for work that answers at
 * once, run_async() for work that answers through a callback. The session, the audio route, the
 * microphone settings and the live processing chain are used on that thread, which is what stands
 * in for locks. These methods must therefore not be called from the engine thread itself, which
 * would be waiting for a task only it can run.
 */
#include "voice_service.h"

#include "audio_devices.h"
#include "gst_peer.h"
#include "room_session.h"
#include "signal_socket.h"
#include "signal_url.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <thread>

namespace lumetta::voice {

namespace {

namespace net = boost::asio;

constexpr char kEventName[] = "voice://event";
// Limits the wait in run_async() only; run() waits as long as its task takes.
constexpr auto kCommandTimeout = std::chrono::seconds(30);

class AsioScheduler final : public Scheduler {
public:
    explicit AsioScheduler(net::io_context& io) : m_io(io) {}
    void after(int64_t ms, std::function<void()> task) override {
        // The handler holds the timer, since destroying a timer cancels its wait and the task
        // would never run.
        auto timer = std::make_shared<net::steady_timer>(m_io, std::chrono::milliseconds(ms));
        timer->async_wait([timer, task = std::move(task)](boost::system::error_code ec) {
            if (!ec) task();
        });
    }
    int64_t now_ms() override {
        // The steady clock does not jump when the system time is changed; its values are good for
        // differences, not as dates.
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    net::io_context& m_io;
};

// Works only with the automation variable set to "1". "tone:440" gives 440; a value without the
// prefix, without a number or out of range gives no tone.
std::optional<double> test_tone(EnvReader const& env) {
    if (env("LUMETTA_AUTOMATION") != std::optional<std::string>("1")) return std::nullopt;
    auto source = env("LUMETTA_VOICE_TEST_SOURCE");
    if (!source || source->rfind("tone:", 0) != 0) return std::nullopt;
    try {
        double hz = std::stod(source->substr(5));
        if (std::isfinite(hz) && hz > 0 && hz < 24000) return hz;
    } catch (...) {
    }
    return std::nullopt;
}

// Needs the same automation variable as the tone; an empty value counts as unset.
std::optional<std::string> test_sink(EnvReader const& env) {
    if (env("LUMETTA_AUTOMATION") != std::optional<std::string>("1")) return std::nullopt;
    auto sink = env("LUMETTA_VOICE_TEST_SINK");
    if (!sink || sink->empty()) return std::nullopt;
    return sink;
}

}  // namespace

struct VoiceService::Impl {
    AppHandle& app;
    net::io_context io;
    // Keeps io.run() from returning while nothing is pending, for instance between calls.
    net::executor_work_guard<net::io_context::executor_type> work{io.get_executor()};
    AsioScheduler scheduler{io};
    std::unique_ptr<RoomSession> session;
    std::thread thread;

    // Read and written on the io thread only.
    AudioRoute route;
    // Kept by setting id beyond the single call, so that each new media peer starts with them.
    std::map<int, double> mic_settings;
    // The processor of the live microphone, or null before a media peer has handed one over.
    std::shared_ptr<MicProcessor> chain;

    Impl(AppHandle& app_, EnvReader const& env) : app(app_) {
        route.test_tone_hz = test_tone(env);
        route.test_sink_wav = test_sink(env);
        SessionDeps deps;
        deps.transport = [this] { return make_signal_socket(io); };
        deps.scheduler = &scheduler;
        deps.emit = [this](Json event) { app.emit(kEventName, event); };
        deps.media = [this](MediaPeer::Events events) {
            events.local_speaking = [this](double level) {
                // The session pointer is already null while the session is being destroyed, and a
                // late level must not reach it then.
                if (session) session->set_local_speaking(level);
            };
            GstPeerOptions options;
            // The route and settings are taken when a media peer is made, so choices made between
            // calls count from the next one.
            options.route = route;
            options.mic_settings = mic_settings;
            options.post = [this](std::function<void()> task) { net::post(io, std::move(task)); };
            options.on_chain = [this](std::shared_ptr<MicProcessor> live) {
                // Posted, so that the pointer is written on the engine thread whichever thread
                // reports the chain.
                net::post(io, [this, live] { chain = live; });
            };
            return make_gst_peer(std::move(events), std::move(options));
        };
        session = std::make_unique<RoomSession>(std::move(deps));
        // Started last, because the thread may use everything set up above.
        thread = std::thread([this] { io.run(); });
    }

    ~Impl() {
        // The session must end on the thread it lives on, while that thread still runs. The 0 is
        // there because run() passes the task's result to a promise, which does not work for void.
        run([this] {
            session->leave();
            session.reset();
            return 0;
        });
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }

    // Runs `task` on the engine's thread and waits for its answer.
    template <typename F>
    auto run(F task) -> decltype(task()) {
        using T = decltype(task());
        // Since the caller blocks until the task is done, tasks given to run() may capture the
        // caller's locals by reference.
        auto promise = std::make_shared<std::promise<T>>();
        auto future = promise->get_future();
        net::post(io, [promise, task = std::move(task)]() mutable { promise->set_value(task()); });
        return future.get();
    }

    // Runs an operation that answers later through a callback, and waits for that answer.
    Result<Json> run_async(std::function<void(std::function<void(Result<Json>)>)> start) {
        // Shared with the callback, so that an answer after the timeout still finds its promise.
        // For the same reason operations passed in here must own what they capture: the caller's
        // locals may be gone by then.
        auto promise = std::make_shared<std::promise<Result<Json>>>();
        auto future = promise->get_future();
        net::post(io, [promise, start = std::move(start)] {
            // Setting a promise twice throws, so answers after the first are ignored.
            auto answered = std::make_shared<bool>(false);
            start([promise, answered](Result<Json> r) {
                if (*answered) return;
                *answered = true;
                promise->set_value(std::move(r));
            });
        });
        // A timeout ends only the wait; the operation itself is not cancelled and may still
        // complete.
        if (future.wait_for(kCommandTimeout) != std::future_status::ready)
            return make_error("the call engine did not answer in time");
        return future.get();
    }
};

VoiceService::VoiceService(AppHandle& app, EnvReader const& env) : m_impl(std::make_unique<Impl>(app, env)) {}
// Defined here because destroying the pointer needs the complete Impl type.
VoiceService::~VoiceService() = default;

Result<Json> VoiceService::connect(std::string const& url, std::string const& token) {
    auto address = signal_address(url);
    bool const loopback = !address.is_error() && (address.value().host == "localhost" || address.value().host == "::1" ||
                                                  address.value().host.rfind("127.", 0) == 0);
    return m_impl->run_async([this, url, token, loopback](auto done) {
        // Set before connecting, because a media peer made for the call takes its copy of the
        // route from here.
        m_impl->route.loopback_unit = loopback;
        m_impl->session->connect(url, token, done);
    });
}

Json VoiceService::leave() {
    return m_impl->run([this] {
        m_impl->session->leave();
        return Json(nullptr);
    });
}

Result<Json> VoiceService::publish_microphone() {
    return m_impl->run_async([this](auto done) { m_impl->session->publish_microphone(done); });
}

Result<Json> VoiceService::set_microphone_muted(bool muted) {
    return m_impl->run([&]() -> Result<Json> {
        if (auto r = m_impl->session->set_microphone_muted(muted); r.is_error()) return r.release_error();
        // Done only after the session has accepted the change, so a refusal leaves the chain as it
        // was.
        if (m_impl->chain) m_impl->chain->apply_setting(100 /* muted */, muted ? 1 : 0);
        return Json(nullptr);
    });
}

Result<Json> VoiceService::set_deafened(bool deafened) {
    return m_impl->run([&]() -> Result<Json> {
        m_impl->session->set_deafened(deafened);
        return Json(nullptr);
    });
}

Result<Json> VoiceService::set_participant_volume(std::string const& identity, double volume) {
    // Checked before posting, so a bad number, including NaN, never reaches the session.
    if (!std::isfinite(volume) || volume < 0 || volume > 5) return make_error("a volume is a number from 0 to 5");
    return m_impl->run([&]() -> Result<Json> {
        m_impl->session->set_volume(identity, volume);
        return Json(nullptr);
    });
}

Result<Json> VoiceService::list_devices() {
    // Listed on the caller's thread, so that a slow lookup does not hold up the running call.
    Json devices = list_audio_devices();
    return m_impl->run([&]() -> Result<Json> {
        auto const& route = m_impl->route;
        // Null tells the page that no particular device has been chosen.
        devices["input"] = route.input ? Json(*route.input) : Json(nullptr);
        devices["output"] = route.output ? Json(*route.output) : Json(nullptr);
        return devices;
    });
}

Result<Json> VoiceService::set_devices(std::optional<std::string> input, std::optional<std::string> output) {
    // A device the sound server does not have would only fail once the call runs on it.
    if (input || output) {
        Json const devices = list_audio_devices();
        auto const known = [](Json const& list, std::string const& id) {
            for (auto const& d : list)
                if (d.value("id", "") == id) return true;
            return false;
        };
        if (input && !known(devices["inputs"], *input)) return make_error("there is no microphone \"" + *input + "\"");
        if (output && !known(devices["outputs"], *output)) return make_error("there is no sound output \"" + *output + "\"");
    }
    return m_impl->run([&]() -> Result<Json> {
        // A running call moves to them at once; the next calls start on them.
        if (auto* media = m_impl->session->media()) TRY(media->set_route(input, output));
        // Reached only if the running call, where there is one, accepted the devices; on an error
        // the stored choice stays as it was.
        m_impl->route.input = input;
        m_impl->route.output = output;
        return Json(nullptr);
    });
}

Result<Json> VoiceService::set_mic_setting(int id, double value) {
    if (!std::isfinite(value)) return make_error("a setting's value must be a finite number");
    return m_impl->run([&]() -> Result<Json> {
        // Stored even without a live chain, so that the next media peer gets it.
        m_impl->mic_settings[id] = value;
        if (m_impl->chain && !m_impl->chain->apply_setting(id, value)) return make_error("unknown microphone setting " + std::to_string(id));
        return Json(nullptr);
    });
}

Result<Json> VoiceService::stats() {
    return m_impl->run_async([this](auto done) {
        auto* media = m_impl->session->media();
        if (!media) return done(make_error("no call is connected"));
        // Copied now, so that the later callback need not touch the session, which may have moved
        // on.
        int64_t rtt = m_impl->session->rtt_ms();
        media->stats([done, rtt](Json stats) {
            // The session's own round-trip time fills in when the media statistics have none or
            // report 0.
            if (!stats.contains("rttMs") || stats["rttMs"] == 0) stats["rttMs"] = rtt;
            done(std::move(stats));
        });
    });
}

VoiceState::VoiceState() = default;
VoiceState::~VoiceState() = default;

VoiceService& service_of(VoiceState& state, AppHandle& app, EnvReader const& env) {
    // The lock keeps two first callers from each starting an engine. The environment is used only
    // by the call that creates the service.
    std::lock_guard lock(state.mutex);
    if (!state.service) state.service = std::make_unique<VoiceService>(app, env);
    return *state.service;
}

Json engine_available() {
    // The engine check returns what is missing, so an empty result means available, with a null
    // reason.
    auto missing = gst_engine_missing();
    return {{"available", !missing.has_value()}, {"reason", missing ? Json(*missing) : Json(nullptr)}};
}

}  // namespace lumetta::voice
