import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { writeCache } from "../../core/cache/kvCache";
import { useAppStore } from "../../core/store/appStore";
import { installFakeServer } from "../servers/testing/fakeServer";
import { TestIdentityProvider } from "../servers/testing/identityProvider";
import { StatusPicker } from "./StatusPicker";

const A = "https://a.test";
const me = { publicKey: "me", username: "mo", servers: [{ id: "1", name: "A", url: A }], sessionTokens: {}, favGifs: [] };
const show = () =>
  render(
    <TestIdentityProvider identity={me}>
      <StatusPicker serverUrl={A} />
    </TestIdentityProvider>,
  );

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});
beforeEach(() => {
  localStorage.clear();
  useAppStore.setState({ presences: {} });
});

describe("StatusPicker", () => {
  test("the server's own status becomes the choice; an idle user shows as away with the idle mark", async () => {
    writeCache("my-status", "bogus");
    installFakeServer(A, { "GET /me/status": () => ({ body: { status: "online" } }) });
    show();
    expect(screen.getByTestId("status-picker").textContent).toBe("Online");
    act(() => useAppStore.getState().setPresence("me", "away"));
    expect(await screen.findByText("Away · idle")).toBeTruthy();
  });

  test("the menu lists the four choices, and a pick is kept, sent, and not undone by the status asked meanwhile", async () => {
    let stored = "online";
    const server = installFakeServer(A, {
      "GET /me/status": () => ({ body: { status: stored } }),
      "PUT /me/status": (init) => {
        stored = JSON.parse(String(init?.body)).status;
        return { body: {} };
      },
    });
    show();
    await userEvent.click(screen.getByTestId("status-picker"));
    expect(screen.getAllByRole("menuitemradio").map((item) => item.textContent)).toEqual([
      "OnlineAway automatically when you are idle",
      "AwayStays away until you change it",
      "Do not disturbShown as busy until you change it",
      "OfflineAppear offline; you still get everything",
    ]);
    await userEvent.click(screen.getByText("Do not disturb"));
    expect(localStorage.getItem("my-status") ?? "").toContain("do_not_disturb");
    expect(useAppStore.getState().presences.me).toBe("do_not_disturb");
    await vi.waitFor(() => expect(server.count("GET /me/status")).toBe(2));
    // The question my new presence raised was asked after the choice reached the server.
    expect(localStorage.getItem("my-status") ?? "").toContain("do_not_disturb");
    expect(server.count("PUT /me/status")).toBe(1);
    expect(screen.getByTestId("status-picker").textContent).toBe("Do not disturb");
  });
});
