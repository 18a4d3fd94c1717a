#include "view_settings.h"

#include "render_policy.h"

#include <webkit2/webkit2.h>

namespace lumetta::shell {

void apply_view_settings(WebKitSettings* settings) {
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    webkit_settings_set_enable_webrtc(settings, TRUE);
    // Under software GL, accelerated compositing only adds window-sized buffers to the web process.
    if (renders_in_software(process_env()))
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace lumetta::shell
