import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { DeviceSyncDialog } from "./DeviceSyncDialog";
import { withoutPrivateKeys } from "../storage/identityRecord";
import { importSyncPayload, WRONG_CODE } from "./syncPayload";
import { sampleIdentity } from "../testing/identities";

const rendered = vi.hoisted(() => [] as string[]);
vi.mock("./qrImage", async (importOriginal) => {
  const original = await importOriginal<typeof import("./qrImage")>();
  return {
    qrDataUrl: (text: string) => {
      rendered.push(text);
      return original.qrDataUrl(text);
    },
  };
});

beforeEach(() => {
  rendered.length = 0;
  // Only the countdown's interval is faked: key derivation and the tests' waits run for real.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const code = () => screen.getByTestId("sync-code").textContent!;
const shown = () => screen.findByTestId("sync-code", {}, { timeout: 5000 });

test("a code and its QR payload, counting down from 120 to expiry", async () => {
  render(<DeviceSyncDialog open onClose={() => {}} identity={sampleIdentity()} />);
  expect(screen.getByText("Sync to Mobile")).toBeTruthy();
  expect(screen.getByText("Generating…")).toBeTruthy();
  expect(screen.queryByText("Code expired.")).toBeNull();
  await shown();
  expect(code()).toMatch(/^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{8}$/);
  expect(screen.getByText("Enter this code on your phone")).toBeTruthy();
  expect(screen.getByText("Expires in 120s")).toBeTruthy();
  expect((screen.getByAltText("Sync code") as HTMLImageElement).width).toBe(240);
  expect(screen.getByText(/aren't included — your phone will fetch your picture/)).toBeTruthy();

  const payload = JSON.parse(rendered[0]);
  expect((await importSyncPayload(payload, code())).publicKey).toBe(sampleIdentity().publicKey);
  await expect(importSyncPayload(payload, "AAAAAAAA")).rejects.toThrow(WRONG_CODE);

  act(() => vi.advanceTimersByTime(119_000));
  expect(screen.getByText("Expires in 1s")).toBeTruthy();
  act(() => vi.advanceTimersByTime(1_000));
  expect(screen.getByText("Code expired.")).toBeTruthy();
  expect(screen.queryByTestId("sync-code")).toBeNull();
  expect(screen.queryByAltText("Sync code")).toBeNull();

  const first = payload.salt;
  fireEvent.click(screen.getByText("Generate new code"));
  expect(screen.getByText("Generating…")).toBeTruthy();
  await shown();
  expect(JSON.parse(rendered[1]).salt).not.toBe(first);
  expect((await importSyncPayload(JSON.parse(rendered[1]), code())).username).toBe("ana");
  expect(screen.getByText("Expires in 120s")).toBeTruthy();
});

test("closing forgets the code; opening again makes a new one", async () => {
  const { rerender } = render(<DeviceSyncDialog open onClose={() => {}} identity={sampleIdentity()} />);
  await shown();
  const firstCode = code();
  rerender(<DeviceSyncDialog open={false} onClose={() => {}} identity={sampleIdentity()} />);
  expect(screen.queryByTestId("sync-code")).toBeNull();
  rerender(<DeviceSyncDialog open onClose={() => {}} identity={sampleIdentity()} />);
  expect(screen.getByText("Generating…")).toBeTruthy();
  await shown();
  await waitFor(() => expect(rendered).toHaveLength(2));
  expect(code()).not.toBe(firstCode);
});

test("without the private keys the failure is shown in place of the code", async () => {
  render(<DeviceSyncDialog open onClose={() => {}} identity={withoutPrivateKeys(sampleIdentity())} />);
  expect((await screen.findByRole("alert")).textContent).toBe("Device sync is not available in this context");
  expect(screen.queryByText("Generating…")).toBeNull();
});
