#include "view_settings.h"

#include <webkit2/webkit2.h>

namespace lumetta::shell {

void apply_view_settings(WebKitSettings* settings) {
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    webkit_settings_set_enable_webrtc(settings, TRUE);
}

}  // namespace lumetta::shell
