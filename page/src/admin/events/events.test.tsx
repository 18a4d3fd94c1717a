import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Channel } from "../../core/store/appStore";
import { installFakeApi, type FakeApi } from "../logBrowser/testing/fakeApi";
import { CreateEventDialog } from "./CreateEventDialog";
import { parseEventStart, tomorrowText } from "./eventsApi";
import { ServerMenuDialogs } from "./ServerMenuDialogs";
import { UpcomingEventsDialog } from "./UpcomingEventsDialog";

const S = "https://s.example";
const NOW = new Date(2026, 1, 10, 12, 0).getTime();
let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("parseEventStart", () => {
  test.each([
    ["2026-02-30", "20:00", "That date does not exist."],
    ["2026-04-31", "20:00", "That date does not exist."],
    ["2026-2-11", "20:00", "Enter the date as YYYY-MM-DD."],
    ["2026-02-11", "24:00", "That is not a time of day."],
    ["2026-02-11", "12:60", "That is not a time of day."],
    ["2026-02-11", "7pm", "Enter the time as HH:MM, 24 hour."],
    ["2026-02-10", "11:59", "That time has already passed."],
    ["2026-02-10", "12:00", "That time has already passed."],
  ])("%s %s gives %s", (date, time, error) => expect(parseEventStart(date, time, NOW)).toEqual({ ok: false, error }));

  test("7:05 is accepted, with blanks around", () => {
    expect(parseEventStart(" 2026-02-11 ", " 7:05 ", NOW)).toEqual({ ok: true, startsAt: new Date(2026, 1, 11, 7, 5).getTime() });
    expect(tomorrowText(new Date(2026, 11, 31, 23, 0).getTime())).toBe("2027-01-01");
  });
});

const channels: Channel[] = [
  { id: "c1", name: "general", type: "text", position: 0, access: "view" },
  { id: "c2", name: "raids", type: "text", position: 1 },
  { id: "c3", name: "events", type: "text", position: 2 },
];

describe("CreateEventDialog", () => {
  test("picks the first postable channel, checks in order and posts the start", async () => {
    api.on("GET /server-settings", { body: {} });
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(<CreateEventDialog open onClose={onClose} serverUrl={S} channels={channels} currentChannelId="c1" now={() => NOW} />);
    expect((screen.getByLabelText("Channel") as HTMLSelectElement).value).toBe("c2");
    expect((screen.getByPlaceholderText("2026-12-01") as HTMLInputElement).value).toBe("2026-02-11");
    await user.click(screen.getByText("Create event", { selector: "button" }));
    expect(screen.getByRole("alert").textContent).toBe("Give the event a title.");
    await user.type(screen.getByPlaceholderText("Raid night"), "Raid");
    await user.clear(screen.getByPlaceholderText("20:00"));
    await user.type(screen.getByPlaceholderText("20:00"), "25:00");
    await user.click(screen.getByText("Create event", { selector: "button" }));
    expect(screen.getByRole("alert").textContent).toBe("That is not a time of day.");
    await user.clear(screen.getByPlaceholderText("20:00"));
    await user.type(screen.getByPlaceholderText("20:00"), "21:30");
    api.once("POST /events", { status: 404 });
    await user.click(screen.getByText("Create event", { selector: "button" }));
    expect(await screen.findByText("This server does not support events yet.")).toBeTruthy();
    api.on("POST /events", { body: { ok: true } });
    await user.click(screen.getByText("Create event", { selector: "button" }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(api.calls("POST /events").at(-1)!.body).toEqual({ channelId: "c2", title: "Raid", description: "", startsAt: new Date(2026, 1, 11, 21, 30).getTime() });
  });

  test("with an events channel set it names it and needs no choice", async () => {
    api.on("GET /server-settings", { body: { eventsChannelId: "c3" } });
    render(<CreateEventDialog open onClose={() => {}} serverUrl={S} channels={channels} currentChannelId={null} now={() => NOW} />);
    expect(await screen.findByText("# events (set in Server Settings)")).toBeTruthy();
    expect(screen.queryByLabelText("Channel")).toBeNull();
  });

  test("a network failure says the server could not be reached", async () => {
    api.on("GET /server-settings", { body: {} });
    api.on("POST /events", "network");
    const user = userEvent.setup();
    render(<CreateEventDialog open onClose={() => {}} serverUrl={S} channels={channels} currentChannelId="c2" now={() => NOW} />);
    await user.type(screen.getByPlaceholderText("Raid night"), "x");
    await user.click(screen.getByText("Create event", { selector: "button" }));
    expect(await screen.findByText("Could not reach the server.")).toBeTruthy();
  });
});

describe("UpcomingEventsDialog", () => {
  test("lists events, cancels after the question and fetches again", async () => {
    const event = { id: "e1", title: "Raid", startsAt: Date.UTC(2026, 5, 1, 18), channelName: "raids", canCancel: true };
    api.on("GET /events", { body: [event, { ...event, id: "e2", title: "Other", canCancel: false }] });
    const user = userEvent.setup();
    render(<UpcomingEventsDialog open onClose={() => {}} serverUrl={S} />);
    expect(await screen.findByText("Raid")).toBeTruthy();
    expect(screen.getAllByText("# raids")).toHaveLength(2);
    expect(screen.getAllByText("Cancel event")).toHaveLength(1);
    await user.click(screen.getByText("Cancel event"));
    api.on("DELETE /events/e1", { status: 403, body: { error: "Not yours" } });
    api.on("GET /events", { body: [] });
    await user.click(screen.getByText("Yes, cancel"));
    expect(await screen.findByText("Not yours")).toBeTruthy();
    expect(await screen.findByText("No events coming up.")).toBeTruthy();
  });

  test("a server without events says so", async () => {
    api.on("GET /events", { status: 404, body: { error: "Not found" } });
    render(<UpcomingEventsDialog open onClose={() => {}} serverUrl={S} />);
    expect(await screen.findByText("This server does not support events yet.")).toBeTruthy();
    expect(screen.getByText("No events coming up.")).toBeTruthy();
  });
});

describe("ServerMenuDialogs", () => {
  test.each([
    ["join-requests", "Join Requests"],
    ["upcoming-events", "Upcoming events"],
    ["emoji", "Server Emojis"],
  ] as const)("%s opens %s alone once its code has loaded", async (open, title) => {
    api.on("GET /members/pending", { body: [] });
    api.on("GET /events", { body: [] });
    api.on("GET /emojis", { body: { upToDate: true } });
    api.on("GET /server-settings", { body: {} });
    render(<ServerMenuDialogs open={open} onClose={() => {}} serverUrl={S} serverName="Test" channels={channels} currentChannelId={null} />);
    expect((await screen.findAllByRole("dialog", {}, { timeout: 5_000 })).map((d) => d.getAttribute("aria-label"))).toEqual([title]);
  });
});
