// The plain-browser path: local storage is the only store and the page keeps its keys.
import { createPublicKey, verify } from "node:crypto";
import { beforeEach, describe, expect, test, vi } from "vitest";
import { apiFetch } from "../core/api";
import { useAppStore } from "../core/store/appStore";
import { createIdentity } from "./keys/createIdentity";
import { base64UrlToBytes } from "./keys/encoding";
import * as actions from "./identityActions";
import { importIdentityFile, WRONG_PASSPHRASE } from "./keys/identityFile";
import { parseIdentity, serializeIdentity } from "./storage/identityRecord";
import { initialIdentityState, useIdentityStore } from "./identityStore";
import { LEGACY_IDENTITY_KEY } from "./storage/legacyStore";
import { loadIdentity } from "./storage/loadIdentity";
import { signJoin } from "./keys/signing";
import { sampleFullText, sampleIdentity } from "./testing/identities";

vi.mock("../core/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../core/api")>()),
  apiFetch: vi.fn(() => Promise.resolve(new Response("{}"))),
}));

const state = () => useIdentityStore.getState();

beforeEach(() => {
  localStorage.clear();
  useIdentityStore.setState(initialIdentityState);
  vi.mocked(apiFetch).mockClear();
});

describe("in a plain browser", () => {
  test("the load reads local storage and removes text that does not parse", async () => {
    expect(await loadIdentity()).toEqual({ identity: null, failed: false });
    localStorage.setItem(LEGACY_IDENTITY_KEY, sampleFullText());
    expect((await loadIdentity()).identity).toEqual(sampleIdentity());
    localStorage.setItem(LEGACY_IDENTITY_KEY, "{broken");
    expect(await loadIdentity()).toEqual({ identity: null, failed: false });
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBeNull();
  });

  test("onboarding stores the full form, keys included", async () => {
    await actions.completeOnboarding(sampleIdentity());
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBe(sampleFullText());
    expect(state().identity).toEqual(sampleIdentity());
    expect(state().phase).toBe("ready");
  });

  test("storage that refuses the write fails onboarding and keeps the identity", async () => {
    useIdentityStore.setState({ phase: "onboarding" });
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    await expect(actions.completeOnboarding(sampleIdentity())).rejects.toThrow("quota");
    expect(state().phase).toBe("onboarding");
    expect(state().identity?.privateKeyBytes).toBeDefined();
    setItem.mockRestore();
  });

  test("a missing box key pair is made in the page, persisted and announced", async () => {
    const older = { ...sampleIdentity(), encryptionPublicKey: undefined, encryptionPrivateKeyBytes: undefined };
    useIdentityStore.setState({ phase: "ready", identity: older });
    await actions.provideMissingBoxKey();
    const stored = parseIdentity(localStorage.getItem(LEGACY_IDENTITY_KEY)!);
    expect(stored.encryptionPublicKey).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    expect(stored.encryptionPrivateKeyBytes).toHaveLength(32);
    expect(vi.mocked(apiFetch)).toHaveBeenCalledWith("https://one.example", "/profile", {
      method: "PATCH",
      body: JSON.stringify({ encryptionPublicKey: stored.encryptionPublicKey }),
    });
    expect(apiFetch).toHaveBeenCalledTimes(1);
  });

  test("session tokens always go to the newest identity", () => {
    useIdentityStore.setState({ phase: "ready", identity: sampleIdentity() });
    actions.changeUsername("bea");
    actions.storeSessionToken("https://two.example", "t2");
    actions.dropSessionToken("https://one.example");
    const stored = parseIdentity(localStorage.getItem(LEGACY_IDENTITY_KEY)!);
    expect(stored.username).toBe("bea");
    expect(stored.sessionTokens).toEqual({ "https://two.example": "t2" });
  });

  test("logout removes what the page kept of the identity and keeps the device's preferences", async () => {
    const me = sampleIdentity();
    useIdentityStore.getState().setIdentity(me);
    useAppStore.getState().addFriend({
      publicKey: "friend-key",
      username: "fay",
      pfp: "",
      encryptionPublicKey: "",
      relayServerUrl: "https://r.example",
      since: "",
      safetyNumberVerified: false,
      crossServerKeyMismatch: false,
    });
    useAppStore.getState().setDirectMessages("friend-key", [
      { id: 1, senderId: "friend-key", recipientId: me.publicKey, content: "a secret", timestamp: "t", signature: "s" },
    ]);
    for (const [key, value] of [
      [`channels-cache:${me.publicKey}:https://r.example`, "[]"],
      ["dm-history:friend-key", "[\"from an older version\"]"],
      ["my-status", "dnd"],
      ["muted_channels_https://r.example", "[]"],
      ["app-font", "poppins"],
      ["key-bindings", "{}"],
    ]) {
      localStorage.setItem(key, value);
    }
    expect(Object.keys(localStorage).some((key) => key.startsWith(`dm-history:${me.publicKey}`))).toBe(true);
    await actions.logout(vi.fn());
    expect(Object.keys(localStorage).sort()).toEqual(["app-font", "key-bindings"]);
    // The page's caches take no more writes.
    useAppStore.getState().addFriend({ ...useAppStore.getState().friends[0]!, username: "again" });
    expect(Object.keys(localStorage).sort()).toEqual(["app-font", "key-bindings"]);
  });

  test("logout removes the local entry and reloads", async () => {
    localStorage.setItem(LEGACY_IDENTITY_KEY, sampleFullText());
    const reload = vi.fn();
    await actions.logout(reload);
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBeNull();
    expect(reload).toHaveBeenCalledOnce();
    // From now on nothing is written.
    await actions.completeOnboarding(sampleIdentity()).catch(() => {});
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBeNull();
  });
});

describe("creating an identity", () => {
  test("the new keys sign verifiably and the file opens with its passphrase", async () => {
    const { file, identity } = await createIdentity("ana", undefined, "secret phrase");
    expect(identity.publicKey).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(identity.encryptionPublicKey).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    expect(Object.keys(file)).toEqual([
      "version", "publicKey", "username", "encryptedPrivateKey", "salt", "iv",
      "encryptionPublicKey", "encryptedEncryptionPrivateKey", "encryptionKeyIv",
    ]);
    expect(JSON.parse(JSON.stringify(file))).not.toHaveProperty("pfp");

    const signature = await signJoin(identity.privateKeyBytes, identity.publicKey, "2024-01-01T00:00:00.000Z");
    const publicKey = createPublicKey({ key: { kty: "OKP", crv: "Ed25519", x: identity.publicKey }, format: "jwk" });
    const signed = Buffer.from(`join:${identity.publicKey}:2024-01-01T00:00:00.000Z`);
    expect(verify(null, signed, publicKey, Buffer.from(base64UrlToBytes(signature)))).toBe(true);

    const imported = await importIdentityFile(JSON.parse(JSON.stringify(file)), "secret phrase");
    expect(serializeIdentity(imported)).toBe(serializeIdentity(identity));
    await expect(importIdentityFile(file, "wrong")).rejects.toThrow(WRONG_PASSPHRASE);
  });
});
