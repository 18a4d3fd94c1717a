import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeServer } from "../servers/testing/fakeServer";
import { useActivityStore } from "./activityStore";
import { PrivacySettings, shownTo } from "./PrivacySettings";

const A = "https://a.test";
const servers = [{ id: "1", name: "Alpha", url: A }];
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});
beforeEach(() => {
  localStorage.clear();
  useActivityStore.setState({ local: { enabled: false, pausedUntil: null, apps: [] }, prefs: {}, sharingNow: null });
});

describe("PrivacySettings", () => {
  test("names the servers shown to, and a server outside the list as a server", () => {
    expect(shownTo([A, "https://other"], servers)).toBe("Shown to Alpha, a server.");
  });

  test("sharing starts off; turning it on offers the pause, and the pause shows as paused", async () => {
    installFakeServer(A, { "GET /me/activity-prefs": () => ({ body: { serverEnabled: false, enabled: false, categories: [] } }) });
    render(<PrivacySettings servers={servers} />);
    expect(screen.getByText("Sharing is off.")).toBeTruthy();
    await screen.findByText("The owner of this server hasn’t turned activity on, so nothing can be shared with it.");
    await userEvent.click(screen.getByLabelText("Share my activity"));
    expect(JSON.parse(localStorage.getItem("lumetta-activity-local")!)).toMatchObject({ enabled: true });
    await userEvent.click(screen.getByText("Pause for 1 hour"));
    expect(screen.getByText("Nothing is shared until you resume.")).toBeTruthy();
    expect(screen.getByText("Paused.")).toBeTruthy();
    await userEvent.click(screen.getByText("Resume"));
    expect(useActivityStore.getState().local.pausedUntil).toBeNull();
  });

  test("a server's switch and tick boxes save enabled with the categories", async () => {
    const saved: unknown[] = [];
    installFakeServer(A, {
      "GET /me/activity-prefs": () => ({ body: { serverEnabled: true, enabled: true, categories: ["game"], twoLines: false } }),
      "PUT /me/activity-prefs": (init) => {
        saved.push(JSON.parse(String(init?.body)));
        return { body: {} };
      },
    });
    render(<PrivacySettings servers={servers} />);
    await userEvent.click(await screen.findByLabelText("Music"));
    expect(saved).toEqual([{ enabled: true, categories: ["game", "music"] }]);
    expect(screen.getByText("The name of a game while it is running (\"Playing Deadlock\"). Never: Anything about what you do in the game.")).toBeTruthy();
  });
});
