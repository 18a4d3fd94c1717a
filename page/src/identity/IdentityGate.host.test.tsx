// The gate under the host: retries, the load-error screen, and the API client it installs.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { currentApiConfig } from "../core/api";
import { invokeHost } from "../core/hostBridge";
import { IdentityGate } from "./IdentityGate";
import { useIdentity } from "./session/identityContext";
import { splitIdentitySecret } from "./storage/identityRecord";
import { initialIdentityState, useIdentityStore } from "./identityStore";
import { sampleFullText } from "./testing/identities";

const host = await vi.hoisted(async () => (await import("./testing/fakeHost")).createFakeHost());

function App() {
  const { identity, servers } = useIdentity();
  return (
    <p data-testid="app">
      {identity.username} on {servers.length}
    </p>
  );
}

const renderGate = () =>
  render(
    <IdentityGate>
      <App />
    </IdentityGate>,
  );

// The bridge loads its invoke module on first use, which fake timers cannot hurry.
beforeAll(() => invokeHost("identity_meta_get"));

beforeEach(() => {
  host.reset();
  localStorage.clear();
  useIdentityStore.setState(initialIdentityState);
  const { secret, meta } = splitIdentitySecret(sampleFullText());
  host.keychain = secret;
  host.meta = meta;
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("identity gate under the host", () => {
  test("renders nothing while loading, then the application on the third try", async () => {
    host.failures.keychain_get = 2;
    const { container } = renderGate();
    await advance(0);
    expect(container.innerHTML).toBe("");
    await advance(900);
    expect(screen.getByTestId("app").textContent).toBe("ana on 2");
  });

  test("three failures show the load-error screen; Try again loads", async () => {
    host.failures.keychain_get = 3;
    renderGate();
    await advance(900);
    const errorScreen = screen.getByTestId("identity-load-error");
    expect(errorScreen.textContent).toContain("Couldn’t read your saved identity");
    expect(errorScreen.textContent).toContain(
      "Your account is still on this computer. The system’s credential store didn’t answer, which is usually temporary. Try again; nothing has been changed or replaced.",
    );
    expect(host.commands().some((command) => command.endsWith("_set"))).toBe(false);
    await act(async () => screen.getByText("Try again").click());
    await advance(0);
    expect(screen.getByTestId("app")).toBeTruthy();
  });

  test.each([
    ["text that is not JSON", () => void (host.keychain = "not json at all"), "It is not the record Lumetta writes there."],
    ["a JSON list", () => void (host.keychain = "[1,2,3]"), "It is not the record Lumetta writes there."],
    ["an object without a public key", () => void (host.keychain = '{"privateKeyB64":"AAAA"}'), "It is missing parts of the identity."],
    ["a key that is not base64", () => void (host.keychain = JSON.stringify({ ...JSON.parse(host.keychain!), privateKeyB64: "%%%" })), "It is missing parts of the identity."],
  ])("an entry holding %s says what is wrong, once, and offers the ways out", async (_name, damage, reason) => {
    damage();
    renderGate();
    await advance(1_000);
    const broken = screen.getByTestId("identity-broken");
    expect(broken.textContent).toContain("Your saved identity can’t be used");
    expect(broken.textContent).toContain(reason);
    expect(broken.textContent).not.toContain("Try again");
    expect(host.commands().filter((command) => command === "keychain_get")).toHaveLength(1);
    expect(host.commands().some((command) => command.endsWith("_set") || command === "identity_wipe")).toBe(false);
  });

  test("a new identity over a damaged entry needs the typed confirmation; importing goes to the choice", async () => {
    host.keychain = "{broken";
    renderGate();
    await advance(0);
    await act(async () => screen.getByText("Start a new identity").click());
    const start = screen.getByRole("button", { name: "Start new identity" }) as HTMLButtonElement;
    expect(start.disabled).toBe(true);
    const field = screen.getByPlaceholderText("NEW IDENTITY");
    await act(async () => fireEvent.change(field, { target: { value: " new identity " } }));
    expect(start.disabled).toBe(false);
    await act(async () => start.click());
    expect(screen.getByPlaceholderText("Username...")).toBeTruthy();

    cleanup();
    useIdentityStore.setState(initialIdentityState);
    renderGate();
    await advance(0);
    await act(async () => screen.getByText("Import from file").click());
    expect(screen.getByText("Create New Identity")).toBeTruthy();
    expect(screen.getByText("Import from file")).toBeTruthy();
  });

  test("installs the API client: public key, host signer, tokens of the newest identity", async () => {
    renderGate();
    await advance(0);
    const config = currentApiConfig()!;
    expect(config.publicKey).toBe(useIdentityStore.getState().identity!.publicKey);
    expect(config.getSessionToken("https://one.example")).toBe("token-one");
    expect(config.getSessionToken("https://nowhere.example")).toBeNull();

    host.signingKey ??= new Uint8Array();
    const signature = await config.signChallenge("challenge-text");
    expect(signature).toHaveLength(86);
    expect(host.calls.at(-1)).toEqual({ command: "sign_payload", args: { payload: "challenge-text" } });

    await act(async () => config.setSessionToken("https://two.example", "token-two"));
    expect(JSON.parse(host.meta!).sessionTokens).toEqual({
      "https://one.example": "token-one",
      "https://two.example": "token-two",
    });
    await act(async () => config.onSessionExpired("https://one.example"));
    expect(JSON.parse(host.meta!).sessionTokens).toEqual({ "https://two.example": "token-two" });
    expect(currentApiConfig()).toBe(config);
  });
});

test("useIdentity outside the gate names the gate", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  expect(() => render(<App />)).toThrow("useIdentity must be used within IdentityGate");
});
