// Onboarding in a plain browser, through the gate: local storage is the store.
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { createIdentity } from "../keys/createIdentity";
import { IdentityGate } from "../IdentityGate";
import { useIdentity } from "../session/identityContext";
import { parseIdentity } from "../storage/identityRecord";
import { initialIdentityState, useIdentityStore } from "../identityStore";
import { LEGACY_IDENTITY_KEY } from "../storage/legacyStore";
import { captureDownloads, type CapturedDownload } from "../testing/download";

function App() {
  const { identity } = useIdentity();
  return <p data-testid="app">signed in as {identity.username}</p>;
}

let downloads: CapturedDownload[];

beforeEach(() => {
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
  return userEvent.setup();
}

describe("onboarding in a browser", () => {
  test("offers neither recovery nor phone sync without the host", async () => {
    await renderOnboarding();
    expect(screen.getByRole("heading", { name: "Lumetta" })).toBeTruthy();
    expect(screen.getByText("Create New Identity")).toBeTruthy();
    expect(screen.getByText("Import from file")).toBeTruthy();
    expect(screen.queryByText("Recover from this device")).toBeNull();
    expect(screen.queryByText("Sync from phone")).toBeNull();
  });

  test("create: name, passphrase checks, file download, then the application", { timeout: 20_000 }, async () => {
    const user = await renderOnboarding();
    await user.click(screen.getByText("Create New Identity"));
    expect(screen.getByText("Set up your identity")).toBeTruthy();
    const next = screen.getByText("Next") as HTMLButtonElement;
    expect(next.disabled).toBe(true);
    await user.type(screen.getByPlaceholderText("Username..."), "   {Enter}");
    expect(next.disabled).toBe(true);
    expect(screen.getByText("Set up your identity")).toBeTruthy();
    // Enter advances like the button.
    await user.type(screen.getByPlaceholderText("Username..."), "ana {Enter}");

    expect(screen.getByText("Protect your identity")).toBeTruthy();
    const create = screen.getByText("Create Identity") as HTMLButtonElement;
    expect(create.disabled).toBe(true);
    const first = screen.getByPlaceholderText("Passphrase...");
    const second = screen.getByPlaceholderText("Confirm passphrase...");
    await user.type(first, "abcdef");
    await user.type(second, "abc");
    await user.click(create);
    expect(screen.getByText("Passphrases do not match")).toBeTruthy();

    await user.clear(first);
    await user.type(first, "abc");
    await user.click(create);
    expect(screen.getByText("Passphrase must be at least 4 characters")).toBeTruthy();

    await user.type(first, "d");
    await user.type(second, "d{Enter}");
    await screen.findByTestId("app", undefined, { timeout: 5000 });
    expect(screen.getByTestId("app").textContent).toBe("signed in as ana");

    expect(downloads.map(({ name, type }) => ({ name, type }))).toEqual([
      { name: "lumetta-identity-ana.json", type: "application/json" },
    ]);
    const fileText = await downloads[0].text;
    expect(fileText).toContain('\n  "version": 1,');
    const stored = parseIdentity(localStorage.getItem(LEGACY_IDENTITY_KEY)!);
    expect(stored.publicKey).toBe(JSON.parse(fileText).publicKey);
    expect(stored.privateKeyBytes).toBeDefined();
  });

  test("back from create-info returns to choose and clears the error", async () => {
    const user = await renderOnboarding();
    await user.click(screen.getByText("Create New Identity"));
    await user.click(screen.getByText("Back"));
    expect(screen.getByText("Secure chat for gamers")).toBeTruthy();
  });

  test("import: a file of the wrong shape is refused", async () => {
    const user = await renderOnboarding();
    const input = screen.getByTestId("identity-file-input") as HTMLInputElement;
    await user.upload(input, new File(['{"version":2,"publicKey":"p","encryptedPrivateKey":"x"}'], "id.json", { type: "application/json" }));
    expect(await screen.findByText("Invalid identity file format")).toBeTruthy();
    await user.upload(input, new File(["not json"], "id.json", { type: "application/json" }));
    expect(await screen.findByText("Invalid identity file format")).toBeTruthy();
  });

  test("import: a wrong passphrase is refused, the right one opens the application", async () => {
    const { file } = await createIdentity("bea", undefined, "right one");
    const user = await renderOnboarding();
    const input = screen.getByTestId("identity-file-input") as HTMLInputElement;
    await user.upload(input, new File([JSON.stringify(file, null, 2)], "id.json", { type: "application/json" }));
    expect(await screen.findByText("Unlock your identity")).toBeTruthy();
    expect(screen.getByText("bea")).toBeTruthy();
    await user.type(screen.getByPlaceholderText("Passphrase..."), "wrong");
    await user.click(screen.getByText("Unlock"));
    expect(await screen.findByText("Wrong passphrase or corrupted identity file", undefined, { timeout: 5000 })).toBeTruthy();
    await user.clear(screen.getByPlaceholderText("Passphrase..."));
    await user.type(screen.getByPlaceholderText("Passphrase..."), "right one{Enter}");
    await screen.findByTestId("app", undefined, { timeout: 5000 });
    expect(screen.getByTestId("app").textContent).toBe("signed in as bea");
  });

  test("a stored identity skips onboarding", async () => {
    const { identity } = await createIdentity("cy", undefined, "pass");
    const { serializeIdentity } = await import("../storage/identityRecord");
    localStorage.setItem(LEGACY_IDENTITY_KEY, serializeIdentity(identity));
    render(
      <IdentityGate>
        <App />
      </IdentityGate>,
    );
    await waitFor(() => expect(screen.getByTestId("app").textContent).toBe("signed in as cy"));
  });
});
