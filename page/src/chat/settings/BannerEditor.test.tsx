import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { configureApiClient } from "../../core/api";
import { ME, SERVER } from "../messages/testing/fixtures";
import { serveApi } from "../messages/testing/viewHarness";
import { BANNER_HINT, BannerEditor } from "./BannerEditor";

const home = { id: "1", name: "Home", url: SERVER };
const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  configureApiClient(null);
  localStorage.clear();
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 30; i++) await Promise.resolve();
  });

function show(answer: (method: string, path: string, body: unknown) => unknown) {
  const calls = serveApi(answer);
  render(<BannerEditor myKey={ME} servers={[home]} activeServer={home} />);
  return calls;
}

describe("BannerEditor", () => {
  test("starts on the global scope with the hint and no banner", async () => {
    show(() => ({ banner: null, global: null, mode: "global", server: null }));
    await flush();
    expect(screen.getByText("No banner")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe(BANNER_HINT);
    expect(screen.queryByRole("button", { name: "Remove" })).toBeNull();
  });

  test.each([
    ["a 404 without an error", json({}, 404), "This server needs an update to show banners."],
    ["the server's error", json({ error: "Banners are off" }, 403), "Banners are off"],
    ["the status otherwise", json({}, 500), "Request failed (500)"],
  ])("a failed load shows %s on the server scope", async (_name, response, text) => {
    show(() => response.clone());
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Home" }));
    expect(screen.getByText(text)).toBeTruthy();
  });

  test("choosing another mode sends it and reports Saved.", async () => {
    const calls = show((method) => (method === "GET" ? { banner: "https://b/1.png", global: null, mode: "server", server: "https://b/1.png" } : {}));
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Home" }));
    fireEvent.click(screen.getByRole("button", { name: "No banner here" }));
    await flush();
    expect(calls.filter((c) => c.method === "PATCH")).toEqual([{ method: "PATCH", path: "/profile/banner", body: { mode: "none" } }]);
    expect(screen.getByRole("status").textContent).toBe("Saved.");
  });

  test("removing the global banner from every server; a refusal names the server", async () => {
    show((method) =>
      method === "DELETE" ? json({ error: "Not now" }, 400) : { banner: null, global: "https://b/g.png", mode: "global", server: null },
    );
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    await flush();
    expect(screen.getByRole("status").textContent).toBe("Not saved on Home: Not now");
  });

  test.each([
    ["too large", { size: 10_485_761, type: "image/png" }, "Banner is too large (max 10 MB)"],
    ["not a picture", { size: 10, type: "text/plain" }, "That file is not a picture this app can read"],
  ])("a chosen file that is %s is refused", async (_name, fields, text) => {
    show(() => ({ banner: null, global: null, mode: "global", server: null }));
    await flush();
    const file = new File(["x"], "b.png", { type: fields.type });
    Object.defineProperty(file, "size", { value: fields.size });
    fireEvent.change(screen.getByTestId("banner-file"), { target: { files: [file] } });
    await flush();
    expect(screen.getByRole("status").textContent).toBe(text);
  });
});
