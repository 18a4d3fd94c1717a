import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";

const api = vi.hoisted(() => ({ load: vi.fn(), setUrl: vi.fn() }));
vi.mock("./embedApi", async (original) => ({ ...(await original<typeof import("./embedApi")>()), embedApi: api }));
vi.mock("../../core/realtime", () => ({ useServerSocket: () => {}, useSocketReconnect: () => {} }));

const { EmbedView, FRAME_SANDBOX } = await import("./EmbedView");
const { forgetOrigin } = await import("./allowedOrigins");

const show = () => render(<EmbedView serverUrl="http://s" channelId="c1" channelName="map" />);

beforeEach(() => {
  localStorage.clear();
  forgetOrigin("https://map.example");
  api.load.mockReset();
  api.setUrl.mockReset();
});
afterEach(cleanup);

describe("web page channel", () => {
  test("asks once for the site, then shows the restricted frame", async () => {
    api.load.mockResolvedValue({ ok: true, value: { url: "https://map.example/live", canEdit: false } });
    show();
    fireEvent.click(await screen.findByRole("button", { name: "Load the page" }));
    const frame = (await screen.findByTitle("map")) as HTMLIFrameElement;
    expect(frame.getAttribute("sandbox")).toBe(FRAME_SANDBOX);
    expect(frame.getAttribute("referrerpolicy")).toBe("no-referrer");
    expect(frame.getAttribute("allow")).toBe("fullscreen; clipboard-write");
    expect(frame.src).toBe("https://map.example/live");
    cleanup();
    show();
    expect(await screen.findByTitle("map")).toBeTruthy();
  });

  test("a private address says so before loading", async () => {
    api.load.mockResolvedValue({ ok: true, value: { url: "https://192.168.1.4/", canEdit: false } });
    show();
    expect(await screen.findByText("Load a page from 192.168.1.4?")).toBeTruthy();
    expect(screen.getByText("This address is on this computer or a private network. Only continue if you expect that.")).toBeTruthy();
  });

  test("an editor's refused address shows the server's reason under the input", async () => {
    api.load.mockResolvedValue({ ok: true, value: { url: "", canEdit: true } });
    api.setUrl.mockResolvedValue({ ok: false, error: "Only https:// pages can be shown.", unreachable: false });
    show();
    fireEvent.click(await screen.findByRole("button", { name: "Set the page" }));
    fireEvent.change(screen.getByLabelText("Page address"), { target: { value: " http://x.example " } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Only https:// pages can be shown.");
    expect(api.setUrl).toHaveBeenCalledWith("http://s", "c1", "http://x.example");
  });

  test("a failed load offers to try again", async () => {
    api.load.mockResolvedValueOnce({ ok: false, error: null, unreachable: true });
    api.load.mockResolvedValueOnce({ ok: true, value: { url: "", canEdit: false } });
    show();
    fireEvent.click(await screen.findByRole("button", { name: "Try again" }));
    expect(await screen.findByText("No page has been set for this channel.")).toBeTruthy();
  });
});
