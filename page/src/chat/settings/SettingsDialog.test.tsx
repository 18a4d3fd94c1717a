import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { IdentityContext } from "../../identity";
import { identityValue } from "../messages/testing/viewHarness";
import { settingsEnvironment } from "./settingsCatalogue";
import { SettingsDialog } from "./SettingsDialog";
import { Sheet } from "../../core/widgets";

const host = vi.hoisted(() => ({
  tray: true,
  autostart: false,
  closeToTray: true,
  failWrites: false,
  writes: [] as string[],
}));

vi.mock("../../core/hostBridge", async (original) => ({
  ...(await original<typeof import("../../core/hostBridge")>()),
  isTrayAvailable: async () => host.tray,
  isAutostartEnabled: async () => host.autostart,
  getCloseToTray: async () => host.closeToTray,
  setAutostartEnabled: async (on: boolean) => {
    host.writes.push(`autostart ${on}`);
    if (host.failWrites) throw "denied";
    return null;
  },
  setCloseToTray: async (on: boolean) => {
    host.writes.push(`tray ${on}`);
    if (host.failWrites) throw "denied";
    return null;
  },
}));

const linuxHost = settingsEnvironment(true, "X11; Linux x86_64");

function show(open = true, onClose = () => {}) {
  const identity = identityValue({
    servers: [
      { id: "1", name: "Home", url: "https://home.example" },
      { id: "2", name: "Waiting", url: "https://wait.example", pending: true },
    ],
  });
  const ui = (isOpen: boolean) => (
    <IdentityContext.Provider value={identity}>
      <SettingsDialog open={isOpen} onClose={onClose} appVersion="1.4.2" environment={linuxHost} />
    </IdentityContext.Provider>
  );
  const view = render(ui(open));
  return { rerender: (isOpen: boolean) => view.rerender(ui(isOpen)) };
}

const sideColumn = () => within(screen.getByRole("navigation"));
const pick = (title: string) => fireEvent.click(sideColumn().getByRole("button", { name: title }));

beforeEach(() => {
  Object.assign(host, { tray: true, autostart: false, closeToTray: true, failWrites: false, writes: [] });
});
afterEach(cleanup);

describe("SettingsDialog", () => {
  test("lists the sections of Linux with the host and opens on the first", () => {
    show();
    expect(screen.getByRole("dialog", { name: "Settings" })).toBeTruthy();
    const titles = sideColumn().getAllByRole("button").map((b) => b.textContent);
    expect(titles).toEqual(["Account", "Devices", "Notifications", "Appearance", "Extensions", "General", "About"]);
    expect(sideColumn().getByText("You")).toBeTruthy();
    expect(sideColumn().getByText("App")).toBeTruthy();
    expect(sideColumn().getByRole("button", { name: "Account" }).getAttribute("aria-current")).toBe("page");
    expect(screen.getByText("Profile, nicknames and blocked users")).toBeTruthy();
  });

  test("account shows the name, the shortened key and one nickname row per joined server", () => {
    show();
    expect(screen.getByText("me")).toBeTruthy();
    expect(screen.getByText(`${"me".padEnd(16, "K")}…`)).toBeTruthy();
    expect(screen.getAllByTestId("nickname-row")).toHaveLength(1);
    expect(screen.getByText("Removes your identity from this device.")).toBeTruthy();
  });

  test("re-opening selects the first section again", () => {
    const view = show();
    pick("About");
    expect(screen.getByText("2.14.0")).toBeTruthy();
    expect(screen.getByText("1.4.2")).toBeTruthy();
    view.rerender(false);
    view.rerender(true);
    expect(sideColumn().getByRole("button", { name: "Account" }).getAttribute("aria-current")).toBe("page");
  });

  test("Escape, the close button and a click outside close it; not while a sub-dialog is open", () => {
    const onClose = vi.fn();
    show(true, onClose);
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close settings" }));
    fireEvent.click(screen.getByTestId("settings-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(3);
    fireEvent.click(screen.getByRole("button", { name: "Manage" }));
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  test("Escape over a dialog opened on top of the settings leaves the settings open", () => {
    const onClose = vi.fn();
    render(
      <IdentityContext.Provider value={identityValue()}>
        <SettingsDialog open onClose={onClose} appVersion="" environment={linuxHost}>
          <Sheet open title="Edit Profile" onDismiss={() => {}}>
            <input aria-label="Name" />
          </Sheet>
        </SettingsDialog>
      </IdentityContext.Provider>,
    );
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Name" }), { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog", { name: "Settings", hidden: true })).toBeTruthy();
  });

  test("general reflects the host's switches", async () => {
    show();
    pick("General");
    const autostart = await screen.findByRole("switch", { name: "Launch on startup" });
    const tray = await screen.findByRole("switch", { name: "Keep running in the system tray" });
    await waitFor(() => expect((tray as HTMLInputElement).checked).toBe(true));
    expect((autostart as HTMLInputElement).checked).toBe(false);
    fireEvent.click(autostart);
    await waitFor(() => expect(host.writes).toEqual(["autostart true"]));
    expect((autostart as HTMLInputElement).checked).toBe(true);
  });

  test("a failed change flips the switch back", async () => {
    host.failWrites = true;
    show();
    pick("General");
    const tray = await screen.findByRole("switch", { name: "Keep running in the system tray" });
    await waitFor(() => expect((tray as HTMLInputElement).checked).toBe(true));
    await act(async () => void fireEvent.click(tray));
    await waitFor(() => expect((tray as HTMLInputElement).checked).toBe(true));
    expect(host.writes).toEqual(["tray false"]);
  });

  test("without a tray the tray row is not shown", async () => {
    host.tray = false;
    show();
    pick("General");
    await screen.findByRole("switch", { name: "Launch on startup" });
    await act(async () => {});
    expect(screen.queryByText("Keep running in the system tray")).toBeNull();
  });
});

describe("what other screens supply", () => {
  test("a section's content and rows added below it", async () => {
    const { provideSettingsAddition, provideSettingsContent } = await import("./settingsCatalogue");
    const stopContent = provideSettingsContent("notifications", () => <div>Alert levels here</div>);
    const stopRows = provideSettingsAddition("notifications", () => <div>Extra row</div>);
    show();
    pick("Notifications");
    expect(screen.getByText("Alert levels here")).toBeTruthy();
    expect(screen.getByText("Extra row")).toBeTruthy();
    act(() => {
      stopContent();
      stopRows();
    });
    expect(screen.queryByText("Extra row")).toBeNull();
  });
});

describe("on Windows with the desktop host", () => {
  test("the experimental section holds the native screen share switch, stored as on or off", () => {
    localStorage.removeItem("lumetta-native-screenshare");
    render(
      <IdentityContext.Provider value={identityValue()}>
        <SettingsDialog open onClose={() => {}} appVersion="" environment={settingsEnvironment(true, "Windows NT 10.0")} />
      </IdentityContext.Provider>,
    );
    pick("Experimental");
    const toggle = screen.getByRole("switch", { name: "Native screen share" });
    fireEvent.click(toggle);
    expect(localStorage.getItem("lumetta-native-screenshare")).toBe("on");
    fireEvent.click(toggle);
    expect(localStorage.getItem("lumetta-native-screenshare")).toBe("off");
  });
});
