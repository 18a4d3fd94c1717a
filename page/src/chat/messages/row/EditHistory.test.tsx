import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { configureApiClient } from "../../../core/api";
import { EditedMark } from "./EditHistory";

afterEach(() => {
  cleanup();
  configureApiClient(null);
});

const SERVER = "https://chat.example";
function api(answer: () => Response) {
  configureApiClient({ publicKey: "pk", signChallenge: async () => "s", getSessionToken: () => "t", setSessionToken: () => {}, onSessionExpired: () => {} });
  return vi.spyOn(globalThis, "fetch").mockImplementation(async () => answer());
}

describe("edit history", () => {
  test("lists the earlier versions from the server", async () => {
    const fetchMock = api(() => new Response(JSON.stringify({ edits: [{ content: "first try", editedAt: "2025-01-01T10:00:00Z" }, { bad: 1 }] })));
    render(<EditedMark serverUrl={SERVER} messageId={42} editedAt="2025-01-01T11:00:00Z" precise={false} />);
    fireEvent.click(screen.getByText(/\(edited\)/));
    expect(screen.getByText("Loading…")).toBeTruthy();
    expect(await screen.findByText("first try")).toBeTruthy();
    expect(String(fetchMock.mock.calls[0]![0])).toBe(`${SERVER}/messages/42/edits`);
  });

  test("a failure shows that no versions were found", async () => {
    api(() => new Response("nope", { status: 500 }));
    render(<EditedMark serverUrl={SERVER} messageId={1} editedAt="2025-01-01T11:00:00Z" precise={false} />);
    fireEvent.click(screen.getByText(/\(edited\)/));
    expect(await screen.findByText("No previous versions found.")).toBeTruthy();
  });

  test("a local edit history is used without asking the server", async () => {
    const fetchMock = api(() => new Response("{}"));
    render(
      <EditedMark serverUrl={SERVER} messageId={1} editedAt="2025-01-01T11:00:00Z" precise={false} localEditHistory={[{ content: "older", editedAt: "2025-01-01T10:00:00Z" }]} />,
    );
    fireEvent.click(screen.getByText(/\(edited\)/));
    expect(await screen.findByText("older")).toBeTruthy();
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
