import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore, type Channel } from "../../core/store/appStore";
import { installFakeServer } from "../servers/testing/fakeServer";
import { NotificationSettings, SAVE_FAILED_TEXT, UNSUPPORTED_TEXT } from "./NotificationSettings";
import { useNotificationPrefsStore } from "./notificationPrefsStore";

const A = "https://a.test";
const servers = [{ id: "1", name: "Alpha", url: A }];
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});
beforeEach(() => {
  localStorage.clear();
  useNotificationPrefsStore.setState({ byServer: {}, legacyMuted: {} });
  useAppStore.getState().setChannels(A, [
    { id: "c2", name: "second", type: "text", position: 2 },
    { id: "v", name: "voice", type: "voice", position: 0 },
    { id: "c1", name: "first", type: "text", position: 1 },
  ] as Channel[]);
});

describe("NotificationSettings", () => {
  test("with the mention sound off the every-message switch is disabled", async () => {
    installFakeServer(A, {});
    render(<NotificationSettings servers={[]} />);
    const every = screen.getByLabelText("Sound for every message") as HTMLInputElement;
    expect(every.disabled).toBe(false);
    await userEvent.click(screen.getByLabelText("Mention sound"));
    expect(localStorage.getItem("lumetta-mention-sound")).toBe("off");
    expect(every.disabled).toBe(true);
    expect(screen.queryByText("Server notifications")).toBeNull();
  });

  test("an older server says so", async () => {
    installFakeServer(A, {});
    render(<NotificationSettings servers={servers} />);
    await screen.findByText(UNSUPPORTED_TEXT);
  });

  test("the default is named, channels list in position order, and a refused save says so", async () => {
    installFakeServer(A, {
      "GET /me/notification-prefs": () => ({ body: { serverDefaultAll: true, allMessages: null, channels: { c2: "muted" } } }),
      "PUT /me/notification-prefs": () => ({ status: 500 }),
    });
    render(<NotificationSettings servers={servers} />);
    await screen.findByText("Following the server’s default (every message).");
    await userEvent.click(screen.getByText("Customize"));
    expect(screen.getAllByText(/^# /).map((e) => e.textContent)).toEqual(["# first", "# second"]);
    expect(screen.getByText("Default: all messages")).toBeTruthy();
    await userEvent.click(screen.getByLabelText("Notify me about every message"));
    await screen.findByText(SAVE_FAILED_TEXT);
    await waitFor(() => expect(useNotificationPrefsStore.getState().byServer[A]!.prefs.allMessages).toBeNull());
  });
});
