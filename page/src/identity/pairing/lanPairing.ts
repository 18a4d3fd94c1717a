// A pairing session in the host: a phone on the same network connects, presents the token
// and sends its identity, which arrives here as host events.
import { invokeHost, isDesktopHost, listen } from "../../core/hostBridge";
import { bytesToBase64Url } from "../keys/encoding";
import type { Identity } from "../storage/identityRecord";
import { importSyncPayload, isSyncPayloadShape } from "./syncPayload";

export const NEEDS_DESKTOP_APP = "Syncing from a phone needs the Lumetta desktop app";

export interface LanPairingCallbacks {
  onConnected(): void;
  onPayload(text: string): void;
  onExpired(): void;
}

export interface LanPairingInfo {
  host: string;
  port: number;
}

export interface LanPairingSession {
  session: LanPairingInfo & { token: string };
  // Removes the three event subscriptions.
  detach(): void;
  // Detaches, then asks the host to end the session without waiting for it.
  stop(): void;
}

export type RandomSource = (length: number) => Uint8Array;
const secureRandom: RandomSource = (length) => crypto.getRandomValues(new Uint8Array(length));

// 24 random bytes as unpadded base64url: 32 characters.
export const makePairingToken = (random: RandomSource = secureRandom) => bytesToBase64Url(random(24));

// The host rejects with plain strings; its texts for this command are shown as they are.
const asError = (failure: unknown) =>
  failure instanceof Error ? failure : new Error(typeof failure === "string" ? failure : "");

type Unsubscribe = () => Promise<void>;

function unsubscribeAll(subscriptions: Unsubscribe[]): void {
  for (const unsubscribe of subscriptions) unsubscribe().catch(() => {});
}

// Every subscription is in place before the host can send anything; when one fails, the
// ones that succeeded are removed again.
async function subscribe(callbacks: LanPairingCallbacks): Promise<Unsubscribe[]> {
  const results = await Promise.allSettled([
    listen("lan-pairing-connected", () => callbacks.onConnected()),
    listen<unknown>("lan-pairing-payload", (event) =>
      // Anything but the expected string is refused by the payload check.
      callbacks.onPayload(typeof event.payload === "string" ? event.payload : ""),
    ),
    listen("lan-pairing-expired", () => callbacks.onExpired()),
  ]);
  const subscriptions = results.flatMap((result) => (result.status === "fulfilled" ? [result.value] : []));
  const failed = results.find((result) => result.status === "rejected");
  if (failed) {
    unsubscribeAll(subscriptions);
    throw asError(failed.reason);
  }
  return subscriptions;
}

export async function startLanPairing(
  callbacks: LanPairingCallbacks,
  random: RandomSource = secureRandom,
): Promise<LanPairingSession> {
  if (!isDesktopHost) throw new Error(NEEDS_DESKTOP_APP);
  const subscriptions = await subscribe(callbacks);
  const detach = () => unsubscribeAll(subscriptions.splice(0));
  const token = makePairingToken(random);
  let info: LanPairingInfo;
  try {
    info = await invokeHost<LanPairingInfo>("lan_pairing_start", { token });
  } catch (failure) {
    detach();
    throw asError(failure);
  }
  return {
    session: { host: info.host, port: info.port, token },
    detach,
    stop() {
      detach();
      invokeHost("lan_pairing_stop").catch(() => {});
    },
  };
}

// What the phone scans.
export function pairingQrContent(session: LanPairingSession["session"]): string {
  const { host, port, token } = session;
  return JSON.stringify({ lan: true, version: 1, direction: "receive", host, port, token });
}

// The phone's payload is a device-sync payload encrypted with the pairing token.
export async function readPairingPayload(text: string, token: string): Promise<Identity> {
  const payload: unknown = JSON.parse(text);
  if (!isSyncPayloadShape(payload)) throw new Error("not a sync payload");
  return importSyncPayload(payload, token);
}
