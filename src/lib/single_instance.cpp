/*
 * Uses a well-known name on the D-Bus session bus to let one process per identifier be the first
 * instance. A claimant registers its object, requests the name, and then either stays to serve
 * calls or sends its arguments and working directory to the owner and reports itself as second.
 * The connection and callback of the first instance live in globals, which the method handler and
 * the release function rely on. Without a usable bus the process runs unprotected.
 */
#include "single_instance.h"

#include <gio/gio.h>
#include <unistd.h>

#include <climits>

namespace lumetta {

namespace {

constexpr char const* kInterface = "org.SingleInstance.DBus";
constexpr char const* kIntrospection =
    "<node><interface name='org.SingleInstance.DBus'>"
    "<method name='ExecuteCallback'><arg type='as' name='argv' direction='in'/>"
    "<arg type='s' name='cwd' direction='in'/></method>"
    "</interface></node>";

// Kept for the life of the process: the first instance serves calls until exit.
GDBusConnection* g_connection = nullptr;
// Null until the name is won, although the object is registered earlier; the handler therefore
// tests it.
SecondInstanceCallback* g_callback = nullptr;

void on_method(GDBusConnection*, char const*, char const*, char const*, char const* method, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer) {
    // The signature is checked before unpacking, because g_variant_get requires a format that
    // matches the value's type.
    if (g_strcmp0(method, "ExecuteCallback") != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ass)"))) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "unknown method");
        return;
    }
    std::vector<std::string> args;
    GVariantIter* iter = nullptr;
    char const* cwd = nullptr;
    // The array part allocates an iterator that must be freed, while "&s" borrows a string from
    // the parameters.
    g_variant_get(parameters, "(as&s)", &iter, &cwd);
    char const* arg = nullptr;
    while (g_variant_iter_loop(iter, "&s", &arg)) args.emplace_back(arg);
    g_variant_iter_free(iter);
    // Copied before the reply, which gives up the invocation that keeps the parameters alive.
    std::string dir = cwd ? cwd : "";
    // Replying before the callback runs keeps the second process, blocked in its synchronous call,
    // from waiting for the callback's work.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (g_callback) (*g_callback)(std::move(args), std::move(dir));
}

}  // namespace

std::string single_instance_name(std::string const& identifier) { return identifier + ".SingleInstance"; }

// D-Bus object paths allow no dots or hyphens, so dots become separators and hyphens underscores.
// The identifier org.example.my-app gives /org/example/my_app/SingleInstance, while the bus name
// keeps its original characters. Both processes must derive the same path for the call to arrive.
std::string single_instance_path(std::string const& identifier) {
    std::string path = "/" + single_instance_name(identifier);
    for (char& c : path) {
        if (c == '.') c = '/';
        if (c == '-') c = '_';
    }
    return path;
}

// Arguments are used only when another instance owns the name, and the callback is kept only when
// this process does. Unprotected covers a missing bus, a failed request and an unexpected reply.
InstanceRole claim_single_instance(std::string const& identifier, std::vector<std::string> const& args,
                                   SecondInstanceCallback on_second) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return InstanceRole::Unprotected;
    }
    std::string name = single_instance_name(identifier);
    std::string path = single_instance_path(identifier);

    // The object is in place before the name is ours, so a caller never finds the name without it.
    static GDBusInterfaceVTable const vtable = {on_method, nullptr, nullptr, {nullptr}};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    guint registration = g_dbus_connection_register_object(bus, path.c_str(), node->interfaces[0], &vtable, nullptr,
                                                           nullptr, nullptr);
    g_dbus_node_info_unref(node);

    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name.c_str(), 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
        if (error) g_error_free(error);
        if (registration) g_dbus_connection_unregister_object(bus, registration);
        g_object_unref(bus);
        return InstanceRole::Unprotected;
    }
    guint32 outcome = 0;
    g_variant_get(reply, "(u)", &outcome);
    g_variant_unref(reply);

    if (outcome == 1 /* PRIMARY_OWNER */ || outcome == 4 /* ALREADY_OWNER */) {
        // The bus reference is kept here instead of being released as on the other paths, since
        // the registered object must go on serving calls.
        g_connection = bus;
        g_callback = new SecondInstanceCallback(std::move(on_second));
        return InstanceRole::First;
    }
    // From here on this process does not own the name, so it withdraws the object it registered in
    // advance.
    if (registration) g_dbus_connection_unregister_object(bus, registration);
    if (outcome != 3 /* EXISTS */) {
        g_object_unref(bus);
        return InstanceRole::Unprotected;
    }
    // Another instance runs: hand it our command line; its answer is not examined.
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (auto const& arg : args) g_variant_builder_add(&builder, "s", arg.c_str());
    char cwd[PATH_MAX] = "";
    // The buffer's contents are not defined after a failed getcwd, so the other instance is sent
    // an empty string.
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    // Waits at most 5000 milliseconds, so an owner that hangs delays this process but cannot block
    // it forever. The role is Second even if the call fails.
    GVariant* result = g_dbus_connection_call_sync(bus, name.c_str(), path.c_str(), kInterface, "ExecuteCallback",
                                                   g_variant_new("(ass)", &builder, cwd), nullptr,
                                                   G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (result) g_variant_unref(result);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return InstanceRole::Second;
}

// Gives up the name so that another process can claim it, waiting at most 500 milliseconds for the
// bus. It does nothing unless this process became the first instance, and it leaves the connection
// and the registered object in place.
void release_single_instance(std::string const& identifier) {
    if (!g_connection) return;
    std::string name = single_instance_name(identifier);
    GVariant* reply = g_dbus_connection_call_sync(g_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", name.c_str()),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
}

}  // namespace lumetta
