#pragma once

typedef struct _WebKitSettings WebKitSettings;

namespace lumetta::shell {

// What every window's web view allows: no developer tools or script-opened windows; media
// capture, Web Audio and WebRTC on, so that calls work wherever the system's WebKitGTK was built
// with WebRTC (the page checks for it at run time and says so where it is missing).
void apply_view_settings(WebKitSettings* settings);

}  // namespace lumetta::shell
