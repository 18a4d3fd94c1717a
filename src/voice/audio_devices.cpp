/*
 * Lists the sound devices and finds the default output, with a fresh GStreamer device monitor for
 * each call, so a result is a snapshot. Both public functions pass a visitor to
 * for_each_audio_device, which owns the device list during the walk. The visitors copy names out
 * as strings, with device_id giving the id by which a device is later selected.
 */
#include "audio_devices.h"

#include <gst/gst.h>

#include <initializer_list>
#include <string>

namespace lumetta::voice {

namespace {

std::string device_id(GstDevice* device) {
    // The sound server's own name of the device, which pulsesrc and pulsesink take as "device".
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
        gchar* name = nullptr;
        g_object_get(device, "internal-name", &name, nullptr);
        std::string out = name ? name : "";
        g_free(name);
        if (!out.empty()) return out;
    }
    // Without an internal name the display name serves as the id, and it may be empty.
    gchar* name = gst_device_get_display_name(device);
    std::string out = name ? name : "";
    g_free(name);
    return out;
}

bool is_default(GstDevice* device) {
    // Only the sound server's provider marks its default; other providers have no such property.
    GstStructure* props = gst_device_get_properties(device);
    gboolean yes = FALSE;
    if (props) {
        gst_structure_get_boolean(props, "is-default", &yes);
        gst_structure_free(props);
    }
    // The object is asked only when the structure did not say yes, and after a check that the
    // property exists, since g_object_get warns about unknown ones.
    if (!yes && g_object_class_find_property(G_OBJECT_GET_CLASS(device), "is-default")) g_object_get(device, "is-default", &yes, nullptr);
    return yes;
}

// Hands each device of the given classes the sound server has now to `visit`.
template <typename Visit>
void for_each_audio_device(std::initializer_list<char const*> classes, Visit&& visit) {
    gst_init(nullptr, nullptr);
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    for (char const* device_class : classes) gst_device_monitor_add_filter(monitor, device_class, nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* l = devices; l; l = l->next) visit(GST_DEVICE(l->data));
    // The list's references end here, so a visitor must not keep a device pointer.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
}

}  // namespace

std::optional<std::string> default_audio_output() {
    std::optional<std::string> found;
    for_each_audio_device({"Audio/Sink"}, [&](GstDevice* device) {
        if (!found && is_default(device)) found = device_id(device);
    });
    // A default without a name counts as none.
    if (found && found->empty()) found.reset();
    return found;
}

Json list_audio_devices() {
    Json inputs = Json::array();
    Json outputs = Json::array();
    for_each_audio_device({"Audio/Source", "Audio/Sink"}, [&](GstDevice* device) {
        std::string id = device_id(device);
        gchar* label = gst_device_get_display_name(device);
        Json entry{{"id", id}, {"label", label ? label : id.c_str()}};
        g_free(label);
        if (gst_device_has_classes(device, "Audio/Source")) {
            // The sound server names a mirroring source after its sink plus ".monitor". The length
            // check keeps the subtraction from wrapping for ids under 8 characters.
            if (id.size() < 8 || id.compare(id.size() - 8, 8, ".monitor") != 0) inputs.push_back(std::move(entry));
        } else if (gst_device_has_classes(device, "Audio/Sink")) {
            outputs.push_back(std::move(entry));
        }
    });
    return {{"inputs", std::move(inputs)}, {"outputs", std::move(outputs)}};
}

}  // namespace lumetta::voice
