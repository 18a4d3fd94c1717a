/*
 * Checks that apply_view_settings switches settings in both directions, on a WebKitSettings object
 * that starts with values opposite to two of the expected ones.
 */
#include "../../src/shell/view_settings.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

// WebKit's settings need a display; ctest runs under Xvfb, the sanitizer run may not.
TEST(ViewSettings, CallsCanUseWebRtcMediaCaptureAndWebAudio) {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    WebKitSettings* settings = webkit_settings_new();
    // WebRTC starts off and developer extras start on, so those two expectations cannot pass on
    // values that were there beforehand.
    webkit_settings_set_enable_webrtc(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    lumetta::shell::apply_view_settings(settings);
    EXPECT_TRUE(webkit_settings_get_enable_webrtc(settings));
    EXPECT_TRUE(webkit_settings_get_enable_media_stream(settings));
    EXPECT_TRUE(webkit_settings_get_enable_webaudio(settings));
    EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));
    EXPECT_FALSE(webkit_settings_get_javascript_can_open_windows_automatically(settings));
    // webkit_settings_new hands its reference to the caller, so the test has to drop it.
    g_object_unref(settings);
}

}  // namespace
