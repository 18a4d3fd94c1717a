import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { IdentityContext, type IdentityContextValue } from "./session/identityContext";
import { LogoutDialog } from "./LogoutDialog";
import { sampleIdentity } from "./testing/identities";

afterEach(cleanup);

function Harness({ logout }: { logout: () => Promise<void> }) {
  const [open, setOpen] = useState(true);
  const value = { identity: sampleIdentity(), logout } as unknown as IdentityContextValue;
  return (
    <IdentityContext.Provider value={value}>
      <button type="button" onClick={() => setOpen(true)}>
        reopen
      </button>
      <LogoutDialog open={open} onClose={() => setOpen(false)} />
    </IdentityContext.Provider>
  );
}

async function toStepTwo(logout: () => Promise<void>) {
  const user = userEvent.setup();
  render(<Harness logout={logout} />);
  expect(await screen.findByText("Log out?")).toBeTruthy();
  expect(screen.getByText("This removes your identity from this device.")).toBeTruthy();
  expect(screen.getByText("Export it first from Settings, or sync it to your phone.")).toBeTruthy();
  await user.click(screen.getByText("Continue"));
  expect(screen.getByText("Are you absolutely sure?")).toBeTruthy();
  expect(screen.getByText("Last step — logging out ana.")).toBeTruthy();
  return user;
}

const logOutButton = () => screen.getByText(/^(Log out|Logging out…)$/) as HTMLButtonElement;

describe("LogoutDialog", () => {
  test.each([
    ["log out", true],
    ["  log out  ", true],
    ["LOG OUT", true],
    ["logout", false],
    ["LOG OUT!", false],
    ["", false],
  ])("typing %j enables Log out: %s", async (typed, enabled) => {
    await toStepTwo(vi.fn());
    if (typed) await userEvent.type(screen.getByPlaceholderText("LOG OUT"), typed);
    expect(logOutButton().disabled).toBe(!enabled);
  });

  test("while logging out the dialog cannot be closed; a failure shows its fixed text", async () => {
    let fail!: (reason: unknown) => void;
    const logout = vi.fn(() => new Promise<void>((_resolve, reject) => (fail = reject)));
    const user = await toStepTwo(logout);
    await user.type(screen.getByPlaceholderText("LOG OUT"), "log out{Enter}");
    expect(logout).toHaveBeenCalledOnce();
    expect(logOutButton().textContent).toBe("Logging out…");
    expect((screen.getByPlaceholderText("LOG OUT") as HTMLInputElement).readOnly).toBe(true);
    expect((screen.getByText("Cancel") as HTMLButtonElement).disabled).toBe(true);
    await user.click(screen.getByTestId("modal-backdrop"));
    expect(screen.getByText("Are you absolutely sure?")).toBeTruthy();

    await act(async () => fail("identity_wipe failed"));
    expect(screen.getByText("Could not log out.")).toBeTruthy();
    expect(logOutButton().disabled).toBe(false);
  });

  test("an error object's message is shown", async () => {
    const user = await toStepTwo(() => Promise.reject(new Error("disk on fire")));
    await user.type(screen.getByPlaceholderText("LOG OUT"), "LOG OUT");
    await user.click(logOutButton());
    expect(await screen.findByText("disk on fire")).toBeTruthy();
  });

  test("closing resets it to the first step", async () => {
    const user = await toStepTwo(vi.fn());
    await user.type(screen.getByPlaceholderText("LOG OUT"), "log");
    await user.click(screen.getByText("Cancel"));
    expect(screen.queryByText("Are you absolutely sure?")).toBeNull();
    await user.click(screen.getByText("reopen"));
    expect(screen.getByText("Log out?")).toBeTruthy();
    await user.click(screen.getByText("Continue"));
    expect((screen.getByPlaceholderText("LOG OUT") as HTMLInputElement).value).toBe("");
  });
});
