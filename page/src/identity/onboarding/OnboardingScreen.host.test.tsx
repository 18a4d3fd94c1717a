// Onboarding under the desktop host (a fake host object records every call).
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { IdentityGate } from "../IdentityGate";
import { useIdentity } from "../session/identityContext";
import { splitIdentitySecret } from "../storage/identityRecord";
import { initialIdentityState, useIdentityStore } from "../identityStore";
import { captureDownloads, type CapturedDownload } from "../testing/download";
import { sampleFullText, sampleSigningKeyB64 } from "../testing/identities";
import { STORE_FAILED } from "./onboardingTexts";
import { preloadModules, hostBridgeModules } from "../../core/testing/preloadModules";

preloadModules(...hostBridgeModules);

const host = await vi.hoisted(async () => (await import("../testing/fakeHost")).createFakeHost());

function App() {
  const { identity } = useIdentity();
  return <p data-testid="app">{identity.username}</p>;
}

let downloads: CapturedDownload[];

beforeEach(() => {
  host.reset();
  localStorage.clear();
  useIdentityStore.setState(initialIdentityState);
  downloads = captureDownloads();
});
afterEach(cleanup);

async function renderOnboarding() {
  render(
    <IdentityGate>
      <App />
    </IdentityGate>,
  );
  await screen.findByText("Secure chat for gamers");
  host.calls = [];
  return userEvent.setup();
}

describe("onboarding under the host", () => {
  test("recover: nothing stored", async () => {
    const user = await renderOnboarding();
    await user.click(screen.getByText("Recover from this device"));
    expect(await screen.findByText("No identity found in this device's credential store.")).toBeTruthy();
  });

  test("recover: a failing key store shows the fixed text, not the host's", async () => {
    const user = await renderOnboarding();
    host.failures.keychain_get = 1;
    await user.click(screen.getByText("Recover from this device"));
    expect(await screen.findByText("Failed to recover from credential store")).toBeTruthy();
  });

  test("recover: a stored identity opens the application with both keys in the host", async () => {
    const user = await renderOnboarding();
    const { secret, meta } = splitIdentitySecret(sampleFullText());
    host.keychain = secret;
    host.meta = meta;
    await user.click(screen.getByText("Recover from this device"));
    expect((await screen.findByTestId("app")).textContent).toBe("ana");
    expect(host.calls.find((call) => call.command === "load_signing_key")?.args).toEqual({ pkcs8B64: sampleSigningKeyB64 });
    expect(host.boxKey).not.toBeNull();
    expect(useIdentityStore.getState().identity?.privateKeyBytes).toBeUndefined();
    expect(useIdentityStore.getState().identity?.encryptionPrivateKeyBytes).toBeUndefined();
  });

  test("sync from phone leads to its step and back", async () => {
    const user = await renderOnboarding();
    await user.click(screen.getByText("Sync from phone"));
    expect(screen.getByText("Sync from your phone")).toBeTruthy();
    await user.click(await screen.findByText("Back", {}, { timeout: 5_000 }));
    expect(screen.getByText("Secure chat for gamers")).toBeTruthy();
  });

  test("create: a failed key-store write keeps the new identity until a retry stores it", { timeout: 20_000 }, async () => {
    const user = await renderOnboarding();
    await user.click(screen.getByText("Create New Identity"));
    await user.type(screen.getByPlaceholderText("Username..."), "dee");
    await user.click(screen.getByText("Next"));
    await user.type(screen.getByPlaceholderText("Passphrase..."), "long enough");
    await user.type(screen.getByPlaceholderText("Confirm passphrase..."), "long enough");
    host.failures.keychain_set = 1;
    await user.click(screen.getByText("Create Identity"));
    expect(await screen.findByText(STORE_FAILED, undefined, { timeout: 5000 })).toBeTruthy();
    expect(screen.queryByTestId("app")).toBeNull();
    expect(host.keychain).toBeNull();
    const kept = useIdentityStore.getState().identity!;
    expect(kept.privateKeyBytes).toBeDefined();

    await user.click(screen.getByText("Create Identity"));
    expect((await screen.findByTestId("app")).textContent).toBe("dee");
    expect(JSON.parse(host.keychain!).publicKey).toBe(kept.publicKey);
    expect(JSON.parse(await downloads[0].text).publicKey).toBe(kept.publicKey);
    expect(downloads).toHaveLength(1);
    expect(useIdentityStore.getState().identity?.privateKeyBytes).toBeUndefined();
    expect(host.signingKey).not.toBeNull();
    expect(host.boxKey).not.toBeNull();
  });
});
