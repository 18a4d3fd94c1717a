// The attempts of the phone-sync screen with a scripted host session: phases, the run number
// against late callbacks, and what is stopped or only detached.
import { describe, expect, test } from "vitest";
import { journal } from "../../core/journal";
import type { Identity } from "../storage/identityRecord";
import type { LanPairingCallbacks, LanPairingSession } from "./lanPairing";
import { PAYLOAD_UNREADABLE, START_FAILED, createLanPairingFlow, type LanPairingView } from "./lanPairingFlow";
import { sampleIdentity } from "../testing/identities";

interface Attempt {
  callbacks: LanPairingCallbacks;
  answer(token?: string): void;
  fail(error: unknown): void;
  calls: string[];
}

function scriptedFlow(renderQr: (text: string) => Promise<string> = async (text) => `qr:${text}`) {
  const attempts: Attempt[] = [];
  const views: LanPairingView[] = [];
  const payloads: Array<[string, string]> = [];
  const flow = createLanPairingFlow({
    onChange: (view) => views.push(view),
    start: (callbacks) =>
      new Promise<LanPairingSession>((resolve, reject) => {
        const calls: string[] = [];
        attempts.push({
          callbacks,
          calls,
          answer: (token = `token-${attempts.length}`) =>
            resolve({
              session: { host: "192.168.1.20", port: 40000 + attempts.length, token },
              detach: () => calls.push("detach"),
              stop: () => calls.push("stop"),
            }),
          fail: reject,
        });
      }),
    renderQr,
    readPayload: async (text, token): Promise<Identity> => {
      payloads.push([text, token]);
      if (text !== "good") throw new Error("bad payload");
      return sampleIdentity();
    },
  });
  return { flow, attempts, views, payloads, view: () => flow.view() };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("LAN pairing attempts", () => {
  test("starting → waiting with the QR → receiving → confirm with the identity", async () => {
    const { flow, attempts, view, payloads } = scriptedFlow();
    flow.begin();
    expect(view()).toEqual({ phase: "starting", qrImage: null, identity: null, error: null });
    attempts[0].answer("tok");
    await settle();
    expect(view().phase).toBe("waiting");
    expect(view().qrImage).toBe('qr:{"lan":true,"version":1,"direction":"receive","host":"192.168.1.20","port":40001,"token":"tok"}');
    attempts[0].callbacks.onConnected();
    expect(view().phase).toBe("receiving");
    attempts[0].callbacks.onPayload("good");
    await settle();
    expect(payloads).toEqual([["good", "tok"]]);
    expect(view()).toMatchObject({ phase: "confirm", identity: sampleIdentity() });
  });

  test.each<[unknown, string]>([
    [new Error("No local network connection found"), "No local network connection found"],
    [new Error(""), START_FAILED],
    ["a plain string", START_FAILED],
  ])("a failed start (%j) ends with its message or the fixed text", async (failure, shown) => {
    const { flow, attempts, view } = scriptedFlow();
    flow.begin();
    attempts[0].fail(failure);
    await settle();
    expect(view()).toMatchObject({ phase: "ended", error: shown });
  });

  test("an unreadable payload ends the attempt with the single text", async () => {
    const { flow, attempts, view } = scriptedFlow();
    flow.begin();
    attempts[0].answer();
    await settle();
    attempts[0].callbacks.onPayload("garbage");
    await settle();
    expect(view()).toMatchObject({ phase: "ended", error: PAYLOAD_UNREADABLE, identity: null });
    expect(attempts[0].calls).toEqual(["stop"]);
    // The journal learns that a payload was refused, nothing of what it held.
    expect(journal.recent().at(-1)).toMatchObject({ ev: "lan_pairing.payload_refused" });
    expect(JSON.stringify(journal.recent())).not.toContain("garbage");
  });

  test("a QR code that cannot be drawn ends the attempt and the host's session", async () => {
    const { flow, attempts, view } = scriptedFlow(async () => {
      throw new Error("");
    });
    flow.begin();
    attempts[0].answer();
    await settle();
    expect(view()).toMatchObject({ phase: "ended", error: START_FAILED, qrImage: null });
    expect(attempts[0].calls).toEqual(["stop"]);
    // Try again does not stop it a second time.
    flow.begin();
    expect(attempts[0].calls).toEqual(["stop"]);
  });

  test("expiry drops the QR code and ends without an error", async () => {
    const { flow, attempts, view } = scriptedFlow();
    flow.begin();
    attempts[0].answer();
    await settle();
    attempts[0].callbacks.onExpired();
    expect(view()).toMatchObject({ phase: "ended", qrImage: null, error: null });
  });

  test("Try again stops the old session; its late expiry and payload are ignored", async () => {
    const { flow, attempts, view } = scriptedFlow();
    flow.begin();
    attempts[0].answer();
    await settle();
    flow.begin();
    expect(attempts[0].calls).toEqual(["stop"]);
    attempts[1].answer();
    await settle();
    attempts[0].callbacks.onExpired();
    attempts[0].callbacks.onConnected();
    attempts[0].callbacks.onPayload("good");
    await settle();
    expect(view()).toMatchObject({ phase: "waiting", error: null, identity: null });
    expect(view().qrImage).toContain('"port":40002');
  });

  test("an older start answering after a newer one began is only detached", async () => {
    const { flow, attempts, view } = scriptedFlow();
    flow.begin();
    flow.begin();
    attempts[1].answer();
    await settle();
    attempts[0].answer();
    await settle();
    expect(attempts[0].calls).toEqual(["detach"]);
    expect(view().qrImage).toContain('"port":40002');
  });

  test("leaving while starting: the late answer stops the session and no QR code is shown", async () => {
    const { flow, attempts, view } = scriptedFlow();
    flow.begin();
    flow.leave();
    attempts[0].answer();
    await settle();
    expect(attempts[0].calls).toEqual(["stop"]);
    expect(view()).toMatchObject({ phase: "starting", qrImage: null });
  });

  test("leaving stops the running session; its callbacks change nothing afterwards", async () => {
    const { flow, attempts, views } = scriptedFlow();
    flow.begin();
    attempts[0].answer();
    await settle();
    flow.leave();
    expect(attempts[0].calls).toEqual(["stop"]);
    const seen = views.length;
    attempts[0].callbacks.onConnected();
    attempts[0].callbacks.onExpired();
    expect(views.length).toBe(seen);
  });

  test("a screen mounted again (leave, then begin) keeps only the newest session", async () => {
    const { flow, attempts, view } = scriptedFlow();
    flow.begin();
    flow.leave();
    flow.begin();
    attempts[0].answer();
    attempts[1].answer();
    await settle();
    expect(attempts[0].calls).toEqual(["detach"]);
    expect(attempts[1].calls).toEqual([]);
    expect(view().phase).toBe("waiting");
  });

  test("a screen left while a newer screen's attempt runs does not stop that one", async () => {
    const old = scriptedFlow();
    old.flow.begin();
    old.flow.leave();
    const fresh = scriptedFlow();
    fresh.flow.begin();
    old.attempts[0].answer();
    await settle();
    expect(old.attempts[0].calls).toEqual(["detach"]);
  });
});
