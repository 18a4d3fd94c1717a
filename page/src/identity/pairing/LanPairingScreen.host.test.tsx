// The phone-sync screen against a host that records its calls and fires pairing events.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { StrictMode, useState } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { exportSyncPayload } from "./identityExport";
import type { Identity } from "../storage/identityRecord";
import { LanPairingScreen } from "./LanPairingScreen";
import { PAYLOAD_UNREADABLE } from "./lanPairingFlow";
import { sampleIdentity } from "../testing/identities";
import { preloadModules, hostBridgeModules } from "../../core/testing/preloadModules";

preloadModules(...hostBridgeModules, () => import("qrcode"));

const host = await vi.hoisted(async () => (await import("../testing/fakePairingHost")).createFakePairingHost());

const WAITING =
  "On your phone open Settings → Devices → Sync to desktop and scan this code. Both devices need to be on the same network.";

function Harness({ onIdentityReady }: { onIdentityReady: (identity: Identity) => void }) {
  const [shown, setShown] = useState(true);
  return shown ? <LanPairingScreen onIdentityReady={onIdentityReady} onBack={() => setShown(false)} /> : <p>choose</p>;
}

const token = () => String(host.startArgs.at(-1)!.token);

beforeEach(() => host.reset());
afterEach(cleanup);

test("QR code, phone connected, identity received and confirmed", async () => {
  const ready = vi.fn();
  render(<Harness onIdentityReady={ready} />);
  expect(screen.getByText("Starting…")).toBeTruthy();
  const image = (await screen.findByAltText("Pairing code")) as HTMLImageElement;
  expect(image.src).toMatch(/^data:image\/png;base64,/);
  expect(image.width).toBe(240);
  expect(screen.getByText(WAITING)).toBeTruthy();
  expect(screen.getByText("If your phone can’t connect, allow Lumetta through the Windows firewall when asked.")).toBeTruthy();

  act(() => host.fire("lan-pairing-connected", null));
  expect(screen.getByText("Phone connected — receiving your identity…")).toBeTruthy();

  const payload = JSON.stringify(await exportSyncPayload(sampleIdentity(), token()));
  act(() => host.fire("lan-pairing-payload", payload));
  expect(await screen.findByText("Your phone sent this identity:", {}, { timeout: 5000 })).toBeTruthy();
  expect(screen.getByText("ana").tagName).toBe("STRONG");
  expect(screen.getByText("Key 11qYAYKx…HURo")).toBeTruthy();
  expect(screen.getByText("This computer will use it as your Lumetta account.")).toBeTruthy();
  fireEvent.click(screen.getByText("Use this identity"));
  expect(ready).toHaveBeenCalledTimes(1);
  expect(ready.mock.calls[0][0].privateKeyBytes).toEqual(sampleIdentity().privateKeyBytes);
});

test("the host finds no local network: its text, Try again and Back", async () => {
  host.startAnswer = "No local network connection found";
  render(<Harness onIdentityReady={() => {}} />);
  expect((await screen.findByRole("alert")).textContent).toBe("No local network connection found");
  expect(screen.queryByText("The code expired.")).toBeNull();
  expect(screen.getByText("Back")).toBeTruthy();

  host.startAnswer = { host: "10.1.2.3", port: 5555 };
  fireEvent.click(screen.getByText("Try again"));
  await screen.findByAltText("Pairing code");
  expect(screen.queryByRole("alert")).toBeNull();
  expect(host.startArgs).toHaveLength(2);
  expect(host.startArgs[0].token).not.toBe(host.startArgs[1].token);
});

test("a payload sealed with another code cannot be read", async () => {
  render(<Harness onIdentityReady={() => {}} />);
  await screen.findByAltText("Pairing code");
  const payload = JSON.stringify(await exportSyncPayload(sampleIdentity(), "OTHERCODE"));
  act(() => host.fire("lan-pairing-payload", payload));
  expect((await screen.findByRole("alert", {}, { timeout: 5000 })).textContent).toBe(PAYLOAD_UNREADABLE);
  expect(screen.getByText("Try again")).toBeTruthy();
});

test("expiry: the code is gone and Try again is offered", async () => {
  render(<Harness onIdentityReady={() => {}} />);
  await screen.findByAltText("Pairing code");
  act(() => host.fire("lan-pairing-expired", null));
  expect(screen.getByText("The code expired.")).toBeTruthy();
  expect(screen.queryByAltText("Pairing code")).toBeNull();
});

test("Back while starting: the late answer stops the session at once", async () => {
  host.startAnswer = null;
  render(<Harness onIdentityReady={() => {}} />);
  await waitFor(() => expect(host.pendingStarts).toHaveLength(1));
  fireEvent.click(screen.getByText("Back"));
  expect(screen.getByText("choose")).toBeTruthy();
  host.pendingStarts[0].resolve({ host: "192.168.1.20", port: 40111 });
  await waitFor(() => expect(host.log.at(-1)).toBe("lan_pairing_stop"));
  expect(host.listening()).toEqual([]);
});

test("mounted twice (strict mode), only the newer session is kept", async () => {
  render(
    <StrictMode>
      <Harness onIdentityReady={() => {}} />
    </StrictMode>,
  );
  await screen.findByAltText("Pairing code");
  await waitFor(() => expect(host.listening()).toHaveLength(3));
  expect(host.log.filter((entry) => entry === "lan_pairing_start")).toHaveLength(2);
  expect(host.log).not.toContain("lan_pairing_stop");
});
