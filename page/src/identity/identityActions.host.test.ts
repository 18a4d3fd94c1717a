import { beforeEach, describe, expect, test, vi } from "vitest";
import { apiFetch } from "../core/api";
import * as actions from "./identityActions";
import { splitIdentitySecret, withoutPrivateKeys } from "./storage/identityRecord";
import { initialIdentityState, useIdentityStore } from "./identityStore";
import { LEGACY_IDENTITY_KEY } from "./storage/legacyStore";
import { persistIdentity } from "./storage/persistIdentity";
import { sampleFullText, sampleIdentity } from "./testing/identities";

const host = await vi.hoisted(async () => (await import("./testing/fakeHost")).createFakeHost());
vi.mock("../core/api", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../core/api")>()),
  apiFetch: vi.fn(() => Promise.resolve(new Response("{}"))),
}));

const state = () => useIdentityStore.getState();
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  host.reset();
  localStorage.clear();
  useIdentityStore.setState(initialIdentityState);
  vi.mocked(apiFetch).mockClear();
});

describe("handing a new identity to the host", () => {
  test("stores it, loads both keys, and only then shows the application without the keys", async () => {
    await actions.completeOnboarding(sampleIdentity());
    expect(host.commands()).toEqual(["identity_meta_set", "keychain_set", "load_signing_key", "load_encryption_key"]);
    expect(host.keychain).toBe(splitIdentitySecret(sampleFullText()).secret);
    expect(state().phase).toBe("ready");
    expect(state().identity).toEqual(withoutPrivateKeys(sampleIdentity()));
  });

  test.each(["identity_meta_set", "keychain_set", "load_signing_key", "load_encryption_key"])(
    "a failing %s is reported and the page keeps the keys",
    async (command) => {
      useIdentityStore.setState({ phase: "onboarding" });
      host.failures[command] = 1;
      await expect(actions.completeOnboarding(sampleIdentity())).rejects.toBe(`${command} failed`);
      expect(state().phase).toBe("onboarding");
      expect(state().identity?.privateKeyBytes).toEqual(sampleIdentity().privateKeyBytes);
      expect(state().identity?.encryptionPrivateKeyBytes).toEqual(sampleIdentity().encryptionPrivateKeyBytes);
      // A second try with the same identity succeeds.
      await actions.completeOnboarding(state().identity!);
      expect(state().phase).toBe("ready");
      expect(state().identity?.privateKeyBytes).toBeUndefined();
    },
  );

  test("a page-held identity that is stored at last drops the legacy entry", async () => {
    localStorage.setItem(LEGACY_IDENTITY_KEY, sampleFullText());
    await persistIdentity(sampleIdentity());
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBeNull();
  });
});

describe("context operations under the host", () => {
  beforeEach(() => useIdentityStore.setState({ phase: "ready", identity: withoutPrivateKeys(sampleIdentity()) }));

  test("a change writes only the metadata and tells the joined servers", async () => {
    actions.changeUsername("  bea  ");
    await settle();
    expect(host.commands()).toEqual(["identity_meta_set"]);
    expect(JSON.parse(host.meta!)).toMatchObject({ username: "bea" });
    expect(Object.keys(JSON.parse(host.meta!))).toEqual(["username", "servers", "sessionTokens", "favGifs"]);
    expect(vi.mocked(apiFetch).mock.calls).toEqual([
      ["https://one.example", "/profile", { method: "PATCH", body: '{"username":"bea"}' }],
    ]);
  });

  test("an empty name changes nothing", async () => {
    actions.changeUsername("   ");
    actions.changeProfile("", "data:x");
    await settle();
    expect(host.calls).toEqual([]);
    expect(apiFetch).not.toHaveBeenCalled();
  });

  test("an identity without a user name writes no metadata", async () => {
    useIdentityStore.setState({ identity: { ...withoutPrivateKeys(sampleIdentity()), username: "" } });
    actions.changeCaretColor("#123456");
    await settle();
    expect(host.calls).toEqual([]);
    expect(state().identity?.caretColor).toBe("#123456");
  });

  test("a failed write is swallowed and the state keeps the change", async () => {
    host.failures.identity_meta_set = 1;
    actions.changePfp("data:image/png;base64,AA==");
    await settle();
    expect(state().identity?.pfp).toBe("data:image/png;base64,AA==");
  });

  test("nothing is written while logging out", async () => {
    useIdentityStore.setState({ loggingOut: true });
    actions.storeSessionToken("https://one.example", "new");
    await settle();
    expect(host.calls).toEqual([]);
  });

  test("an older identity gains a box key pair, stored and announced", async () => {
    const { secret } = splitIdentitySecret(sampleFullText());
    const older = JSON.parse(secret);
    delete older.encryptionPublicKey;
    delete older.encryptionPrivateKeyB64;
    host.keychain = JSON.stringify(older);
    useIdentityStore.setState({ identity: { ...withoutPrivateKeys(sampleIdentity()), encryptionPublicKey: undefined } });
    await actions.provideMissingBoxKey();
    await settle();
    const entry = JSON.parse(host.keychain!);
    expect(entry.encryptionPublicKey).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    expect(host.boxKey).not.toBeNull();
    expect(state().identity?.encryptionPublicKey).toBe(entry.encryptionPublicKey);
    expect(state().identity?.encryptionPrivateKeyBytes).toBeUndefined();
    expect(vi.mocked(apiFetch).mock.calls).toEqual([
      ["https://one.example", "/profile", { method: "PATCH", body: JSON.stringify({ encryptionPublicKey: entry.encryptionPublicKey }) }],
    ]);
  });

  test("logout wipes the host's stores and the legacy entry, then reloads", async () => {
    host.keychain = "x";
    localStorage.setItem(LEGACY_IDENTITY_KEY, "x");
    const reload = vi.fn();
    await actions.logout(reload);
    expect(host.calls).toEqual([{ command: "identity_wipe", args: { account: "identity" } }]);
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBeNull();
    expect(reload).toHaveBeenCalledOnce();
  });

  test("a failed logout clears the flag and passes the error on", async () => {
    host.failures.identity_wipe = 1;
    const reload = vi.fn();
    await expect(actions.logout(reload)).rejects.toBe("identity_wipe failed");
    expect(state().loggingOut).toBe(false);
    expect(reload).not.toHaveBeenCalled();
  });
});
