// The panel at the foot of the sidebar that hosts the call: it joins when a voice connection is chosen, ends the
// call when the connection goes away or changes, and offers the call's controls.
import { lazy, Suspense, useEffect, useState } from "react";
import { useAppStore } from "../../core/store/appStore";
import { CallButton, ErrorLine, ModalDialog } from "../../core/widgets";
import { useIdentity } from "../../identity";
import { NO_CALLS_TEXT, useCallView, useCallsSupported, voiceCall } from "../call/callSession";
import { useVoiceControls } from "../call/voiceStores";
import { CallStats } from "./CallStats";
import { FloatingSpeakerTile } from "./FloatingSpeakerTile";
import { MicPicker } from "./MicPicker";
import { MediaButtons } from "./MediaButtons";
import "./voice.css";

// The tuning panel loads when first opened.
const VoiceTuningPanel = lazy(() => import("./VoiceTuningPanel").then((m) => ({ default: m.VoiceTuningPanel })));

export const INSECURE_TEXT = "Voice signaling isn't encrypted for this server.";
export const NO_DENOISE_TEXT = "Denoise unavailable - using browser noise suppression";

const ABOUT_DENOISE = [
  "Lumetta's \"Denoise\" uses RNNoise, running locally on your CPU — no GPU needed, works the same for everyone.",
  "If you have an NVIDIA RTX GPU or a recent AMD GPU, their own software (NVIDIA Broadcast or AMD Noise Suppression) can do this at the operating-system level instead, sometimes with better quality. It works as a virtual microphone: enable it in NVIDIA's or AMD's own app, then pick the resulting virtual mic in Lumetta's device selector — Lumetta doesn't need to know anything about it.",
  "If you switch to one of those, you'll probably want to turn Lumetta's own Denoise off — running two noise suppressors on the same audio can sound worse than either alone.",
];

/** The name the user joins under: the member nickname on that server, else the user name. */
export function useDisplayName(serverUrl: string | null): string {
  const { identity } = useIdentity();
  const nickname = useAppStore((s) =>
    serverUrl ? (s.members[serverUrl]?.find((m) => m.publicKey === identity.publicKey)?.nickname ?? null) : null,
  );
  return nickname || identity.username;
}

function useCallLifecycle(serverUrl: string | null, channelId: string | null, displayName: string, canCall: boolean) {
  useEffect(() => {
    if (!serverUrl || !channelId || !canCall) return;
    const call = voiceCall();
    void call.join({
      channelId,
      displayName,
      serverUrl,
      onParticipantsChange: (channel, identities) => useAppStore.getState().setVoiceParticipants(serverUrl, channel, identities),
      onDisconnect: () => useAppStore.getState().setVoiceConnection(null),
    });
    return () => void call.end();
  }, [serverUrl, channelId, displayName, canCall]);
}

function useServerModeration(serverUrl: string | null) {
  const { identity } = useIdentity();
  const me = useAppStore((s) => (serverUrl ? s.members[serverUrl]?.find((m) => m.publicKey === identity.publicKey) : undefined));
  const muted = me?.serverMuted === true;
  const deafened = me?.serverDeafened === true;
  useEffect(() => {
    if (serverUrl) voiceCall().setServerModeration(muted, deafened);
  }, [serverUrl, muted, deafened]);
}

export function VoiceConnectedPanel() {
  const connection = useAppStore((s) => s.voiceConnection);
  const displayName = useDisplayName(connection?.serverUrl ?? null);
  const canCall = useCallsSupported();
  useCallLifecycle(connection?.serverUrl ?? null, connection?.channelId ?? null, displayName, canCall);
  useServerModeration(connection?.serverUrl ?? null);
  if (!connection) return null;
  return (
    <section
      data-testid="voice-connected-panel"
      aria-label="VOICE CONNECTED"
      className="voice-panel"
    >
      <FloatingSpeakerTile />
      {canCall ? (
        <CallBody serverUrl={connection.serverUrl} channelId={connection.channelId} />
      ) : (
        <>
          <PanelHeading text={FAILED_HEADING} />
          <div data-testid="no-webrtc">{NO_CALLS_TEXT}</div>
          <CallButton onClick={() => useAppStore.getState().setVoiceConnection(null)}>
            Leave
          </CallButton>
        </>
      )}
    </section>
  );
}

export const CONNECTED_HEADING = "VOICE CONNECTED";
export const JOINING_HEADING = "JOINING VOICE…";
export const FAILED_HEADING = "COULD NOT JOIN VOICE";
export const DISCONNECTED_HEADING = "VOICE DISCONNECTED";

function PanelHeading({ text }: { text: string }) {
  return (
    <div data-testid="call-heading" className={text === FAILED_HEADING ? "voice-panel-heading voice-panel-heading-failed" : "voice-panel-heading"}>
      {text}
    </div>
  );
}

function CallBody({ serverUrl, channelId }: { serverUrl: string; channelId: string }) {
  const view = useCallView();
  const channelName = useAppStore((s) => s.cache[serverUrl]?.channels?.find((c) => String(c.id) === channelId)?.name ?? channelId);
  const controls = useVoiceControls((s) => s.controls);
  const [statsOpen, setStatsOpen] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [tuningOpen, setTuningOpen] = useState(false);
  const call = voiceCall();
  const connected = view.phase === "connected" && controls;
  const state = call.state();
  const heading = connected
    ? CONNECTED_HEADING
    : view.failure
      ? FAILED_HEADING
      : view.phase === "joining"
        ? JOINING_HEADING
        : DISCONNECTED_HEADING;
  return (
    <>
      <PanelHeading text={heading} />
      <div data-testid="call-header" className={connected ? "voice-connected" : undefined}>
        {connected ? `● Connected · #${channelName}` : `# ${channelName}`}
      </div>
      {!connected && <ErrorLine text={view.failure} size="inherit" testId="call-failure" />}
      {view.insecureSignalling && <div className="voice-alert">{INSECURE_TEXT}</div>}
      <MicPicker onChoose={(deviceId) => void call.switchDevice(deviceId)} />
      {connected ? (
        <div className="voice-controls-row">
          <CallButton disabled={state.serverMuted || state.serverDeafened} onClick={controls.toggleMic}>
            {controls.isMicEnabled ? "Mute" : "Unmute"}
          </CallButton>
          <CallButton disabled={state.serverDeafened} onClick={controls.toggleDeafen}>
            {controls.isDeafened ? "Undeafen" : "Deafen"}
          </CallButton>
          <CallButton disabled title="Work in progress">
            Test Mic
          </CallButton>
          {state.denoiseAvailable ? (
            <>
              <CallButton onClick={() => controls.setDenoise(!controls.denoiseOn)}>
                {controls.denoiseOn ? "Denoise On" : "Denoise Off"}
              </CallButton>
              <CallButton aria-label="About GPU noise cancellation" onClick={() => setAboutOpen(true)}>
                ⓘ
              </CallButton>
            </>
          ) : (
            <div className="voice-panel-note">{NO_DENOISE_TEXT}</div>
          )}
          <CallButton onClick={() => setTuningOpen(!tuningOpen)}>
            Voice tuning
          </CallButton>
          <CallButton onClick={() => setStatsOpen(!statsOpen)}>
            Stats
          </CallButton>
          <MediaButtons controls={controls} />
          <CallButton tone="leave" onClick={controls.leave}>
            Leave
          </CallButton>
        </div>
      ) : (
        <CallButton disabled={view.phase === "joining"} onClick={() => rejoin()}>
          Join
        </CallButton>
      )}
      {statsOpen && connected && <CallStats />}
      {tuningOpen && connected && (
        <div className="voice-panel-tuning">
          <Suspense fallback={null}>
            <VoiceTuningPanel denoiseOn={controls.denoiseOn} setDenoise={controls.setDenoise} onClose={() => setTuningOpen(false)} fill />
          </Suspense>
        </div>
      )}
      <ModalDialog open={aboutOpen} onClose={() => setAboutOpen(false)} title="About GPU noise cancellation">
        {ABOUT_DENOISE.map((text) => (
          <p key={text.slice(0, 20)}>{text}</p>
        ))}
      </ModalDialog>
    </>
  );
}

// A call that ended on its own side leaves the connection chosen; "Join" starts it again.
function rejoin() {
  const store = useAppStore.getState();
  const connection = store.voiceConnection;
  if (!connection) return;
  store.setVoiceConnection(null);
  queueMicrotask(() => useAppStore.getState().setVoiceConnection(connection));
}
