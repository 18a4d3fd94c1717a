import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  delete window.__LUMETTA_HOST__;
  delete (window as { electronAPI?: unknown }).electronAPI;
});

async function platformWith(setup: () => void) {
  vi.resetModules();
  setup();
  return (await import("./submitReport")).hostPlatform();
}

describe("hostPlatform", () => {
  it.each([
    ["the desktop host", () => {
      window.__LUMETTA_HOST__ = { invoke: async () => null, transformCallback: () => 0, unregisterCallback: () => {}, metadata: { currentWindow: { label: "main" } } };
    }, "desktop"],
    ["the other desktop shell", () => {
      (window as { electronAPI?: unknown }).electronAPI = {};
    }, "electron"],
    ["a plain browser", () => {}, "web"],
  ])("names %s", async (_what, setup, word) => {
    expect(await platformWith(setup)).toBe(word);
  });
});

describe("submitBugReport", () => {
  it("joins the service address without a doubled slash", async () => {
    const { submitBugReport } = await import("./submitReport");
    const fetchImpl = vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => new Response("{}"));
    await submitBugReport(
      { title: "t", reporterName: "r", description: "d", behaviour: "", reproduction: "" },
      "4.12.0",
      { baseUrl: "https://bugs.example/", fetch: fetchImpl },
    );
    expect(fetchImpl.mock.calls[0][0]).toBe("https://bugs.example/report-bug");
  });
});
