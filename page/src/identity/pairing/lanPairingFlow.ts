// The attempts of the phone-sync screen. Each attempt has a run number; a callback of an
// older attempt (a late expiry, a host answer after "Back") finds its number out of date
// and does nothing.
import { errorInfo, journal } from "../../core/journal";
import { messageOr } from "../onboarding/onboardingTexts";
import type { Identity } from "../storage/identityRecord";
import { qrDataUrl } from "./qrImage";
import {
  pairingQrContent,
  readPairingPayload,
  startLanPairing,
  type LanPairingCallbacks,
  type LanPairingSession,
} from "./lanPairing";

export type LanPairingPhase = "starting" | "waiting" | "receiving" | "confirm" | "ended";

export interface LanPairingView {
  phase: LanPairingPhase;
  qrImage: string | null;
  identity: Identity | null;
  error: string | null;
}

export const START_FAILED = "Could not start listening for a phone";
export const PAYLOAD_UNREADABLE = "The phone sent something Lumetta couldn’t read. Try the sync again.";

export const initialLanPairingView: LanPairingView = { phase: "starting", qrImage: null, identity: null, error: null };

export interface LanPairingFlowOptions {
  onChange(view: LanPairingView): void;
  start?: (callbacks: LanPairingCallbacks) => Promise<LanPairingSession>;
  renderQr?: (text: string) => Promise<string>;
  readPayload?: (text: string, token: string) => Promise<Identity>;
}

export interface LanPairingFlow {
  begin(): void;
  leave(): void;
  forgetIdentity(): void;
  view(): LanPairingView;
}

// Counts attempts of every screen: a session whose screen is gone is stopped in the host
// only if no newer attempt (on this screen or a new one) has started since.
let attemptsEverStarted = 0;

export function createLanPairingFlow(options: LanPairingFlowOptions): LanPairingFlow {
  const start = options.start ?? startLanPairing;
  const renderQr = options.renderQr ?? qrDataUrl;
  const readPayload = options.readPayload ?? readPairingPayload;
  let view = initialLanPairingView;
  let run = 0;
  let shown = true;
  let stopCurrent: (() => void) | null = null;
  let token: string | null = null;

  const set = (change: Partial<LanPairingView>) => {
    view = { ...view, ...change };
    options.onChange(view);
  };

  // The screen says the attempt ended: the host must not go on listening for a phone.
  const endWith = (error: string) => {
    stopCurrent?.();
    stopCurrent = null;
    set({ error, phase: "ended" });
  };

  async function receive(myRun: number, text: string) {
    try {
      if (token === null) throw new Error("no session");
      const identity = await readPayload(text, token);
      if (myRun === run) set({ identity, phase: "confirm" });
    } catch {
      // Nothing of the payload is recorded: it carries the sealed keys.
      journal.warn("lan_pairing.payload_refused");
      if (myRun === run) endWith(PAYLOAD_UNREADABLE);
    }
  }

  async function attempt(myRun: number, serial: number) {
    const current = () => myRun === run;
    try {
      const pairing = await start({
        onConnected: () => current() && set({ phase: "receiving" }),
        onPayload: (text) => current() && void receive(myRun, text),
        onExpired: () => current() && set({ qrImage: null, phase: "ended" }),
      });
      if (!current()) {
        // A newer start has already ended this session in the host; stopping now would end that one.
        if (!shown && serial === attemptsEverStarted) pairing.stop();
        else pairing.detach();
        return;
      }
      stopCurrent = pairing.stop;
      token = pairing.session.token;
      const image = await renderQr(pairingQrContent(pairing.session));
      if (current() && view.phase === "starting") set({ qrImage: image, phase: "waiting" });
    } catch (failure) {
      journal.warn("lan_pairing.start_failed", errorInfo(failure));
      if (current()) endWith(messageOr(failure, START_FAILED));
    }
  }

  return {
    begin() {
      shown = true;
      stopCurrent?.();
      stopCurrent = null;
      token = null;
      const myRun = ++run;
      const serial = ++attemptsEverStarted;
      set({ error: null, identity: null, qrImage: null, phase: "starting" });
      void attempt(myRun, serial);
    },
    leave() {
      shown = false;
      run++;
      stopCurrent?.();
      stopCurrent = null;
    },
    forgetIdentity() {
      set({ identity: null });
    },
    view: () => view,
  };
}
