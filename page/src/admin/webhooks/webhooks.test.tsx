import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeApi, type FakeApi } from "../logBrowser/testing/fakeApi";
import { isPrivateAddress } from "./webhooksApi";
import { PRIVATE_NETWORK_NOTE, WebhooksTab } from "./WebhooksTab";

let api: FakeApi;
beforeEach(() => {
  api = installFakeApi();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

test.each([
  ["http://192.168.1.10:3000", true],
  ["http://localhost", true],
  ["http://127.0.0.1:8080", true],
  ["http://10.2.3.4", true],
  ["http://172.16.0.1", true],
  ["http://172.31.255.1", true],
  ["http://[::1]:9000", true],
  ["http://172.32.0.1", false],
  ["https://chat.example.org", false],
  ["https://8.8.8.8", false],
])("%s private: %s", (url, expected) => expect(isPrivateAddress(url)).toBe(expected));

const hook = { id: "w1", displayName: "CI Hook", channelId: "c1", provider: "gitlab", createdByUsername: "olga" };

function serve(server: string) {
  api.on("GET /webhooks", { body: [hook] });
  api.on("GET /channels", { body: [{ id: "c1", name: "general", type: "text" }, { id: "v", name: "Lounge", type: "voice" }] });
  render(<WebhooksTab serverUrl={server} />);
}

describe("WebhooksTab", () => {
  test("creating shows the URL once with the private-network note, and copies it", async () => {
    const user = userEvent.setup();
    serve("http://192.168.1.10:3000");
    expect(await screen.findByText("#general · GitLab · created by olga")).toBeTruthy();
    expect(screen.getByText("Never used")).toBeTruthy();
    api.on("POST /webhooks", { body: { id: "w2", displayName: "Deploy Hook", path: "/hooks/w2/secret" } });
    await user.type(screen.getByPlaceholderText("Name, e.g. GitLab"), " Deploy {Enter}");
    expect(api.calls("POST /webhooks")[0].body).toEqual({ name: "Deploy", channelId: "c1", provider: "generic" });
    expect(await screen.findByText("URL for Deploy Hook")).toBeTruthy();
    expect((screen.getByLabelText("Webhook URL") as HTMLInputElement).value).toBe("http://192.168.1.10:3000/hooks/w2/secret");
    expect(screen.getByText(PRIVATE_NETWORK_NOTE)).toBeTruthy();
    expect((screen.getByPlaceholderText("Name, e.g. GitLab") as HTMLInputElement).value).toBe("");
    await user.click(screen.getByText("Copy"));
    expect(await navigator.clipboard.readText()).toBe("http://192.168.1.10:3000/hooks/w2/secret");
    expect(screen.getByText("Copied!")).toBeTruthy();
    await user.click(screen.getByText("Done"));
    expect(screen.queryByTestId("secret-panel")).toBeNull();
  });

  test("a public server gets no note; New URL asks first; delete hides the shown URL of that webhook", async () => {
    const user = userEvent.setup();
    serve("https://chat.example.org");
    await user.click(await screen.findByText("New URL"));
    expect(screen.getByText("Generate a new URL for CI Hook?")).toBeTruthy();
    api.on("PUT /webhooks/w1/token", { body: { path: "/hooks/w1/new" } });
    await user.click(screen.getByText("Generate URL"));
    expect(await screen.findByText("URL for CI Hook")).toBeTruthy();
    expect(screen.queryByText(PRIVATE_NETWORK_NOTE)).toBeNull();
    await user.click(screen.getByText("Delete"));
    api.on("DELETE /webhooks/w1", { body: { ok: true } });
    api.on("GET /webhooks", { body: [] });
    await user.click(screen.getByText("Delete Webhook"));
    expect(await screen.findByText("No webhooks yet.")).toBeTruthy();
    expect(screen.queryByTestId("secret-panel")).toBeNull();
  });

  test("refusals: 403 on create, and the permission view", async () => {
    const user = userEvent.setup();
    serve("https://chat.example.org");
    api.on("POST /webhooks", { status: 403, body: { error: "nope" } });
    await user.type(await screen.findByPlaceholderText("Name, e.g. GitLab"), "x{Enter}");
    expect(await screen.findByText("You don't have permission to manage webhooks.")).toBeTruthy();
    cleanup();
    api.on("GET /webhooks", { status: 403, body: {} });
    render(<WebhooksTab serverUrl="https://chat.example.org" />);
    expect(await screen.findByText("You need the Manage Webhooks permission to see this.")).toBeTruthy();
  });

  test("Copied! goes after 2 s", async () => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText: async () => {} } });
    serve("https://chat.example.org");
    await screen.findByText("New URL");
    api.on("PUT /webhooks/w1/token", { body: { path: "/p" } });
    fireEvent.click(screen.getByText("New URL"));
    fireEvent.click(screen.getByText("Generate URL"));
    await screen.findByText("Copy");
    vi.useFakeTimers();
    fireEvent.click(screen.getByText("Copy"));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(screen.getByText("Copied!")).toBeTruthy();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2_000);
    });
    expect(screen.getByText("Copy")).toBeTruthy();
  });
});
