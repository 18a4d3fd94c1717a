#include "startup.h"

#include "../diagnostics/panic.h"
#include "../journal/journal.h"
#include "../lib/log.h"
#include "../lib/paths.h"
#include "../lib/private_files.h"
#include "../lib/single_instance.h"
#include "../lib/task_pool.h"
#include "../shell/shell.h"
#include "../tray/tray.h"
#include "app_config.h"
#include "command_table.h"
#include "host_state.h"

#include <gtk/gtk.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace lumetta {

namespace {

constexpr char const* kTarget = "app_lib";

// Builds the configuration on a thread with an 8 MiB stack, as the application context is
// built before any window exists.
config::AppConfig build_config_on_big_stack() {
    struct Job {
        config::AppConfig config;
        std::string error;
        bool failed = false;
    } job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8u * 1024 * 1024);
    pthread_t thread;
    int rc = pthread_create(
        &thread, &attr,
        [](void* data) -> void* {
            auto* job = static_cast<Job*>(data);
            try {
                job->config = config::build_app_config();
            } catch (std::exception const& e) {
                job->failed = true;
                job->error = e.what();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) diagnostics::fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    pthread_join(thread, nullptr);
    if (job.failed) {
        std::fprintf(stderr, "building the configuration failed: %s\n", job.error.c_str());
        std::exit(101);
    }
    return std::move(job.config);
}

void splash_handoff(AppHandle& app, journal::JournalState const& journal) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    log::info(kTarget, "startup: closing splash");
    if (auto r = app.close_window("splash"); r.is_error()) log::error(kTarget, "startup: closing splash failed: " + r.error());
    log::info(kTarget, "startup: showing main window");
    if (auto r = app.show_window("main"); r.is_error())
        log::error(kTarget, "startup: showing main window failed: " + r.error());
    if (auto r = app.focus_window("main"); r.is_error())
        log::warn(kTarget, "startup: focusing main window failed: " + r.error());
    log::info(kTarget, "startup: done");
    journal::record(journal, "info", "startup.done", nullptr);
}

// Close request on the main window: hide to the tray when there is one and the user wants
// it; otherwise let the close proceed.
bool on_main_window_close(AppHandle& app, HostState& state) {
    if (app.has_window("logbrowser")) (void)app.close_window("logbrowser");
    bool close_to_tray;
    {
        std::lock_guard lock(state.tray.mutex);
        close_to_tray = state.tray.close_to_tray;
    }
    bool tray = state.tray.available.load();
    if (tray && close_to_tray) {
        (void)app.hide_window("main");
        log::info(kTarget, "close: window hidden to the tray");
        journal::record(state.journal, "info", "window.hidden_to_tray", nullptr);
        return true;
    }
    return false;
}

Result<void> on_setup(shell::Shell& app, HostState& state, EnvReader const& env, std::string const& version) {
    log::info(kTarget, "Lumetta " + version + " starting (linux x86_64)");
    auto dir = journal_dir(env);
    if (dir.is_error()) {
        log::warn(kTarget, "journal: no log directory: " + dir.error());
    } else if (auto started = journal::init(state.journal, dir.value(), version); started.is_error()) {
        log::warn(kTarget, "journal: could not start: " + started.error());
    }
    if (!app.window("splash")) return make_error("splash window was not created");
    if (!app.window("main")) return make_error("main window was not created");
    log::info(kTarget, "startup: windows created");
    journal::record(state.journal, "info", "startup.windows_created", nullptr);
    tray::setup(app, state.tray);
    tray::load(app, state.tray, env);
    std::thread(splash_handoff, std::ref(static_cast<AppHandle&>(app)), std::cref(state.journal)).detach();
    return {};
}

}  // namespace

int run(int argc, char** argv) {
    static HostState state;  // every record empty, alive until the process ends
    EnvReader env = process_env();
    keep_new_files_private();
    diagnostics::install_panic_hook(&state.journal);
    diagnostics::redirect_stderr_to_file(env);

    // The single instance is settled first: a second start opens nothing and logs nothing.
    std::vector<std::string> args(argv, argv + argc);
    AppHandle* app_for_callback = nullptr;
    auto role = claim_single_instance(kAppIdentifier, args, [&app_for_callback](std::vector<std::string>, std::string) {
        log::info(kTarget, "a second Lumetta was started: showing this one");
        if (app_for_callback) tray::show_main_window(*app_for_callback);
    });
    if (role == InstanceRole::Second) return 0;

    if (auto logs = log_dir(env); !logs.is_error()) log::init_file(logs.value());

    if (sodium_init() < 0) diagnostics::fatal("the application could not be built: libsodium failed to start");

    config::AppConfig const config = build_config_on_big_stack();

    if (!gtk_init_check(&argc, &argv)) diagnostics::fatal("the application could not be built: cannot open the display");
    // Without a data directory the program still runs, keeping nothing: no log file, no
    // journal, no settings, and a web view whose storage lives in memory.
    std::filesystem::path data;
    if (auto found = data_dir(env); found.is_error()) {
        log::warn(kTarget, "startup: no data directory, nothing will be kept: " + found.error());
    } else {
        data = found.value();
        (void)ensure_private_dir(data);
        // An older version left it open to others.
        ::chmod(data.c_str(), 0700);
    }

    TaskPool pool;
    shell::Shell app(config, make_dispatch(state, pool, env), data);

    app.set_hooks({
        .on_main_close = [&app] { return on_main_window_close(app, state); },
        .on_exit_requested =
            [](std::optional<int> code) {
                log::info(kTarget, "exit requested (code " + (code ? "Some(" + std::to_string(*code) + ")" : "None") + ")");
                journal::record(state.journal, "info", "exit_requested",
                                Json{{"code", code ? Json(*code) : Json(nullptr)}});
            },
        .on_exit =
            [] {
                // Before anything waits: a start from now on opens its own window.
                release_single_instance(kAppIdentifier);
                log::info(kTarget, "exiting");
                journal::end_session(state.journal, "exit");
            },
    });

    app.create_configured_windows();
    app_for_callback = &app;
    auto setup = on_setup(app, state, env, config.package.version);
    if (setup.is_error()) diagnostics::fatal("Failed to setup app: " + setup.error());
    app.run();
    // The session has ended and its files are written. Work still running on the task pool
    // (an update request that never gets an answer, a window request that the stopped loop
    // will never carry out) must not hold the process, so it ends here without waiting.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace lumetta
