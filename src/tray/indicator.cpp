/*
 * Loads the tray indicator library at run time instead of linking to it: load_indicator_api tries
 * kLibraries in order, and bind_symbol fills the function table from the first one that opens.
 */
#include "indicator.h"

#include <dlfcn.h>

#include <string>

namespace lumetta::tray {

namespace {

// The maintained library first, then the older one that some desktops still ship.
constexpr char const* kLibraries[] = {"libayatana-appindicator3.so.1", "libappindicator3.so.1"};

// Keeps only the first missing name, so if app_indicator_new and app_indicator_set_menu are both
// absent, the error names the former. Fn must match the library's real signature, because the cast
// checks nothing.
template <typename Fn>
bool bind_symbol(void* library, char const* name, Fn& slot, std::string& missing) {
    slot = reinterpret_cast<Fn>(::dlsym(library, name));
    if (!slot && missing.empty()) missing = name;
    return slot != nullptr;
}

}  // namespace

Result<IndicatorApi> load_indicator_api() {
    void* library = nullptr;
    char const* name = nullptr;
    std::string why;
    for (char const* candidate : kLibraries) {
        // Never closed: the icon stays registered for the life of the process.
        library = ::dlopen(candidate, RTLD_NOW | RTLD_LOCAL);
        if (library) {
            name = candidate;
            break;
        }
        // Read right after the failed dlopen and copied into `why`, because a later call can
        // replace the text.
        char const* error = ::dlerror();
        if (!why.empty()) why += "; ";
        why += error ? error : std::string("could not load ") + candidate;
    }
    if (!library) return make_error(why);
    IndicatorApi api;
    std::string missing;
    bind_symbol(library, "app_indicator_new", api.create, missing);
    bind_symbol(library, "app_indicator_set_status", api.set_status, missing);
    bind_symbol(library, "app_indicator_set_menu", api.set_menu, missing);
    bind_symbol(library, "app_indicator_set_title", api.set_title, missing);
    bind_symbol(library, "app_indicator_set_secondary_activate_target", api.set_secondary_activate_target, missing);
    if (!missing.empty()) return make_error(std::string(name) + " has no " + missing);
    return api;
}

}  // namespace lumetta::tray
