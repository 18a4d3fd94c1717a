#include "audio_devices.h"

#include <gst/gst.h>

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
    if (!yes && g_object_class_find_property(G_OBJECT_GET_CLASS(device), "is-default")) g_object_get(device, "is-default", &yes, nullptr);
    return yes;
}

}  // namespace

std::optional<std::string> default_audio_output() {
    gst_init(nullptr, nullptr);
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    std::optional<std::string> found;
    for (GList* l = devices; l && !found; l = l->next)
        if (is_default(GST_DEVICE(l->data))) found = device_id(GST_DEVICE(l->data));
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    if (found && found->empty()) found.reset();
    return found;
}

Json list_audio_devices() {
    gst_init(nullptr, nullptr);
    Json inputs = Json::array();
    Json outputs = Json::array();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* l = devices; l; l = l->next) {
        GstDevice* device = GST_DEVICE(l->data);
        std::string id = device_id(device);
        gchar* label = gst_device_get_display_name(device);
        Json entry{{"id", id}, {"label", label ? label : id.c_str()}};
        g_free(label);
        if (gst_device_has_classes(device, "Audio/Source")) {
            if (id.size() < 8 || id.compare(id.size() - 8, 8, ".monitor") != 0) inputs.push_back(std::move(entry));
        } else if (gst_device_has_classes(device, "Audio/Sink")) {
            outputs.push_back(std::move(entry));
        }
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return {{"inputs", std::move(inputs)}, {"outputs", std::move(outputs)}};
}

}  // namespace lumetta::voice
