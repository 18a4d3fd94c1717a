// Whether this web view can place calls: Debian's WebKitGTK is built without WebRTC, so the
// API itself is checked, never the user agent.
export const callsSupported = () => typeof window !== "undefined" && typeof window.RTCPeerConnection === "function";
export const NO_CALLS_TEXT = "This window's web view has no WebRTC, so it cannot place calls. Open Lumetta in a browser to join voice.";
