// Starting a pairing session against a host that records the order of its calls.
import { beforeEach, describe, expect, test, vi } from "vitest";
import { pairingQrContent, readPairingPayload, startLanPairing, type LanPairingCallbacks } from "./lanPairing";
import { exportSyncPayload } from "./identityExport";
import { WRONG_CODE } from "./syncPayload";
import { sampleIdentity } from "../testing/identities";

const host = await vi.hoisted(async () => (await import("../testing/fakePairingHost")).createFakePairingHost());

const EVENTS = ["lan-pairing-connected", "lan-pairing-payload", "lan-pairing-expired"];

function recordingCallbacks() {
  const seen: string[] = [];
  const callbacks: LanPairingCallbacks = {
    onConnected: () => seen.push("connected"),
    onPayload: (text) => seen.push(`payload:${text}`),
    onExpired: () => seen.push("expired"),
  };
  return { seen, callbacks };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => host.reset());

describe("startLanPairing", () => {
  test("subscribes to the three events before it starts the session, and hands on their payloads", async () => {
    const { seen, callbacks } = recordingCallbacks();
    const pairing = await startLanPairing(callbacks, (length) => new Uint8Array(length).fill(0xff));
    expect(host.log).toEqual([...EVENTS.map((event) => `listen:${event}`), "lan_pairing_start"]);
    expect(pairing.session).toEqual({ host: "192.168.1.20", port: 40111, token: "_".repeat(32) });
    expect(host.startArgs).toEqual([{ token: "_".repeat(32) }]);

    host.fire("lan-pairing-connected", null);
    host.fire("lan-pairing-payload", '{"version":1}');
    host.fire("lan-pairing-payload", { not: "a string" });
    host.fire("lan-pairing-expired", null);
    expect(seen).toEqual(["connected", 'payload:{"version":1}', "payload:", "expired"]);
  });

  test("tokens are 32 base64url characters from the secure source", async () => {
    const tokens = new Set<string>();
    for (let i = 0; i < 5; i++) {
      const { session } = await startLanPairing(recordingCallbacks().callbacks);
      expect(session.token).toMatch(/^[A-Za-z0-9_-]{32}$/);
      tokens.add(session.token);
    }
    expect(tokens.size).toBe(5);
  });

  test("a refused start removes the subscriptions and fails with the host's text", async () => {
    host.startAnswer = "No local network connection found";
    const { seen, callbacks } = recordingCallbacks();
    await expect(startLanPairing(callbacks)).rejects.toThrow("No local network connection found");
    await flush();
    expect(host.log.slice(3)).toEqual(["lan_pairing_start", ...EVENTS.map((event) => `unlisten:${event}`)]);
    expect(host.listening()).toEqual([]);
    host.fire("lan-pairing-expired", null);
    expect(seen).toEqual([]);
  });

  test("a subscription that fails removes the others and never starts a session", async () => {
    host.failListen = "lan-pairing-payload";
    await expect(startLanPairing(recordingCallbacks().callbacks)).rejects.toThrow("cannot listen to lan-pairing-payload");
    await flush();
    expect(host.log).not.toContain("lan_pairing_start");
    expect(host.listening()).toEqual([]);
  });

  test("detach removes the subscriptions; stop also ends the session in the host", async () => {
    const { seen, callbacks } = recordingCallbacks();
    const first = await startLanPairing(callbacks);
    first.detach();
    await flush();
    expect(host.listening()).toEqual([]);
    expect(host.log).not.toContain("lan_pairing_stop");

    const second = await startLanPairing(callbacks);
    second.stop();
    await flush();
    expect(host.listening()).toEqual([]);
    expect(host.log.at(-1)).toBe("lan_pairing_stop");
    host.fire("lan-pairing-connected", null);
    expect(seen).toEqual([]);
  });

  test("the QR content names the session in its fixed order", () => {
    expect(pairingQrContent({ host: "10.0.0.5", port: 5000, token: "t".repeat(32) })).toBe(
      `{"lan":true,"version":1,"direction":"receive","host":"10.0.0.5","port":5000,"token":"${"t".repeat(32)}"}`,
    );
  });
});

describe("readPairingPayload", () => {
  const token = "x".repeat(32);

  test("a sync payload encrypted with the pairing token opens with it", async () => {
    const text = JSON.stringify(await exportSyncPayload(sampleIdentity(), token));
    expect((await readPairingPayload(text, token)).publicKey).toBe(sampleIdentity().publicKey);
    await expect(readPairingPayload(text, "y".repeat(32))).rejects.toThrow(WRONG_CODE);
  });

  test.each(["not json", '"{\\"version\\":1}"', "[1]", '{"version":2,"publicKey":"k","encryptedPrivateKey":"e"}', '{"version":1}'])(
    "%s is refused",
    async (text) => {
      await expect(readPairingPayload(text, token)).rejects.toThrow();
    },
  );
});
