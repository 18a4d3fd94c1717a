import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { parseIdentity, splitIdentitySecret, withoutPrivateKeys } from "./identityRecord";
import { LEGACY_IDENTITY_KEY } from "./legacyStore";
import { loadIdentity } from "./loadIdentity";
import { sampleBoxKeyB64, sampleFullText, sampleIdentity, sampleSigningKeyB64 } from "../testing/identities";

const host = await vi.hoisted(async () => (await import("../testing/fakeHost")).createFakeHost());

const storeSplit = () => {
  const { secret, meta } = splitIdentitySecret(sampleFullText());
  host.keychain = secret;
  host.meta = meta;
};
const writes = () => host.commands().filter((command) => command.endsWith("_set") || command === "identity_wipe");

beforeEach(() => {
  host.reset();
  localStorage.clear();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("loading under the host", () => {
  test("hands both private keys to the host and keeps none in the page", async () => {
    storeSplit();
    const { identity, failed } = await loadIdentity();
    expect(failed).toBe(false);
    expect(identity).toEqual(withoutPrivateKeys(sampleIdentity()));
    expect(host.calls.filter((call) => call.command.startsWith("load_"))).toEqual([
      { command: "load_signing_key", args: { pkcs8B64: sampleSigningKeyB64 } },
      { command: "load_encryption_key", args: { rawB64: sampleBoxKeyB64 } },
    ]);
    expect(writes()).toEqual([]);
  });

  test("a key store that fails twice then answers loads after 300 + 600 ms", async () => {
    storeSplit();
    host.failures.keychain_get = 2;
    let outcome: Awaited<ReturnType<typeof loadIdentity>> | undefined;
    void loadIdentity().then((value) => (outcome = value));
    await vi.advanceTimersByTimeAsync(899);
    expect(outcome).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome?.identity?.username).toBe("ana");
    expect(host.commands().filter((command) => command === "keychain_get")).toHaveLength(3);
  });

  test("three failures end in the error state with nothing written", async () => {
    storeSplit();
    const before = { keychain: host.keychain, meta: host.meta };
    host.failures.keychain_get = 3;
    const outcome = loadIdentity();
    await vi.advanceTimersByTimeAsync(900);
    expect(await outcome).toEqual({ identity: null, failed: true });
    expect(host.commands()).toEqual(["keychain_get", "keychain_get", "keychain_get"]);
    expect({ keychain: host.keychain, meta: host.meta }).toEqual(before);
  });

  test("a failed load falls back to a readable legacy entry, keys kept in the page", async () => {
    host.failures.keychain_get = 3;
    localStorage.setItem(LEGACY_IDENTITY_KEY, sampleFullText());
    const outcome = loadIdentity();
    await vi.advanceTimersByTimeAsync(900);
    expect((await outcome).identity).toEqual(sampleIdentity());
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBe(sampleFullText());
  });

  test("a legacy entry moves into the split once and is then removed", async () => {
    localStorage.setItem(LEGACY_IDENTITY_KEY, sampleFullText());
    const first = await loadIdentity();
    expect(first.identity).toEqual(withoutPrivateKeys(sampleIdentity()));
    expect(Object.keys(JSON.parse(host.keychain!))).toEqual([
      "privateKeyB64", "publicKey", "encryptionPublicKey", "encryptionPrivateKeyB64",
    ]);
    expect(JSON.parse(host.meta!).username).toBe("ana");
    expect(host.signingKey).not.toBeNull();
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBeNull();

    host.calls = [];
    const second = await loadIdentity();
    expect(second.identity).toEqual(first.identity);
    expect(writes()).toEqual([]);
  });

  test("a legacy entry whose move fails stays and is used as it is", async () => {
    localStorage.setItem(LEGACY_IDENTITY_KEY, sampleFullText());
    host.failures.keychain_set = 1;
    const { identity } = await loadIdentity();
    expect(identity).toEqual(sampleIdentity());
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBe(sampleFullText());
    expect(host.keychain).toBeNull();
  });

  test("a single-record key-store entry is split on the first load", async () => {
    host.keychain = sampleFullText();
    const { identity } = await loadIdentity();
    expect(identity).toEqual(withoutPrivateKeys(sampleIdentity()));
    expect(host.keychain).toBe(splitIdentitySecret(sampleFullText()).secret);
    expect(host.meta).toBe(splitIdentitySecret(sampleFullText()).meta);
  });

  test("a single-record entry whose metadata write fails keeps the whole record", async () => {
    host.keychain = sampleFullText();
    host.failures.identity_meta_set = 3;
    const outcome = loadIdentity();
    await vi.advanceTimersByTimeAsync(900);
    expect((await outcome).failed).toBe(true);
    expect(host.keychain).toBe(sampleFullText());
  });

  test("missing metadata gives an identity with only its keys", async () => {
    host.keychain = splitIdentitySecret(sampleFullText()).secret;
    const { identity } = await loadIdentity();
    expect(identity).toMatchObject({ publicKey: sampleIdentity().publicKey, username: "", servers: [] });
  });

  test("unreadable metadata does not lock the keys out", async () => {
    host.keychain = splitIdentitySecret(sampleFullText()).secret;
    host.meta = "{truncated";
    const { identity, failed } = await loadIdentity();
    expect(failed).toBe(false);
    expect(identity?.publicKey).toBe(sampleIdentity().publicKey);
  });

  test("nothing stored anywhere: onboarding", async () => {
    expect(await loadIdentity()).toEqual({ identity: null, failed: false });
  });

  test("an unreadable legacy entry with an empty key store is removed", async () => {
    localStorage.setItem(LEGACY_IDENTITY_KEY, "{not json");
    expect(await loadIdentity()).toEqual({ identity: null, failed: false });
    expect(localStorage.getItem(LEGACY_IDENTITY_KEY)).toBeNull();
  });

  test("a failing key load ends in the error state", async () => {
    storeSplit();
    host.failures.load_signing_key = 1;
    expect(await loadIdentity()).toEqual({ identity: null, failed: true });
    expect(parseIdentity(host.keychain!).publicKey).toBe(sampleIdentity().publicKey);
  });
});
