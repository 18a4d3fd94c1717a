import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { answer, callsTo, resetFakeApi } from "../testing/fakeApi";
import { AuditLogTab } from "./AuditLogTab";

vi.mock("../../core/api", async () => (await import("../testing/fakeApi")).apiModule);

const URL = "https://srv.test";
const flush = () => act(async () => {});
const entries = (n: number, from = 0) =>
  Array.from({ length: n }, (_, i) => ({
    id: String(from + i),
    timestamp: new Date(Date.UTC(2026, 0, 1) - (from + i) * 1000).toISOString(),
    activityName: "leave",
    actor: { username: `u${from + i}`, publicKey: "k" },
  }));

beforeEach(() => resetFakeApi());
afterEach(cleanup);

describe("audit log tab", () => {
  test("Load more pages on from the last row's time and id and goes away after a short page", async () => {
    // The last four rows of the page share their time with the first rows of the next one.
    const first = entries(50).map((entry, i) => (i >= 46 ? { ...entry, timestamp: entries(1, 46)[0].timestamp } : entry));
    answer("GET /history", { body: first });
    answer(`GET /history?before=${encodeURIComponent(first[49].timestamp)}&beforeId=49`, { body: entries(3, 50) });
    render(<AuditLogTab serverUrl={URL} desktopHost={false} />);
    await flush();
    expect(screen.getByText("u0 left the server")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Load more" }));
    await flush();
    expect(screen.getByText("u52 left the server")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Load more" })).toBeNull();
  });

  test.each<[number, unknown, string]>([
    [403, { error: "Missing permission" }, "You need the View Audit Log permission to see this."],
    [200, [], "Nothing logged yet."],
  ])("an answer %i shows %s", async (status, body, text) => {
    answer("GET /history", { status, body });
    render(<AuditLogTab serverUrl={URL} desktopHost={false} />);
    await flush();
    expect(screen.getByText(text)).toBeTruthy();
  });

  test.each<[boolean, boolean]>([
    [true, true],
    [false, false],
  ])("in the desktop host %s the Open Log Browser button shows %s", async (desktop, shown) => {
    act(() => useAppStore.getState().setMyPermissions(URL, ["access_log_browser"]));
    answer("GET /history", { body: [] });
    render(<AuditLogTab serverUrl={URL} desktopHost={desktop} />);
    await flush();
    expect(screen.queryByRole("button", { name: "Open Log Browser" }) !== null).toBe(shown);
    expect(callsTo("GET /history")).toHaveLength(1);
  });
});
