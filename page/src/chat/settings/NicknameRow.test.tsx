import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { configureApiClient } from "../../core/api";
import { useAppStore } from "../../core/store/appStore";
import { ME, SERVER } from "../messages/testing/fixtures";
import { serveApi } from "../messages/testing/viewHarness";
import { NicknameRow } from "./NicknameRow";

const server = { id: "1", name: "Home", url: SERVER };

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  configureApiClient(null);
  useAppStore.setState({ members: {} });
});

describe("NicknameRow", () => {
  test("shows the nickname, my user name without one, a dash without my entry", () => {
    render(<NicknameRow server={server} myKey={ME} username="me" />);
    expect(screen.getByText("—")).toBeTruthy();
    act(() => useAppStore.getState().setMembers(SERVER, [{ publicKey: ME, username: "me" }]));
    expect(screen.getByText("me")).toBeTruthy();
  });

  test("saving sends the trimmed nickname and puts it in the store", async () => {
    useAppStore.getState().setMembers(SERVER, [{ publicKey: ME, username: "me" }]);
    const calls = serveApi(() => ({}));
    render(<NicknameRow server={server} myKey={ME} username="me" />);
    fireEvent.click(screen.getByRole("button", { name: "Edit" }));
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "  Captain  " } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Captain")).toBeTruthy();
    expect(calls).toEqual([{ method: "PATCH", path: "/members/nickname", body: { nickname: "Captain" } }]);
    expect(useAppStore.getState().members[SERVER]![0]!.nickname).toBe("Captain");
  });

  test.each([
    ["the server's error", { error: "Nickname taken" }, "Nickname taken"],
    ["the fallback", {}, "Failed to update nickname"],
  ])("a refusal shows %s under the row", async (_name, body, text) => {
    useAppStore.getState().setMembers(SERVER, [{ publicKey: ME, username: "me" }]);
    serveApi(() => new Response(JSON.stringify(body), { status: 400 }));
    render(<NicknameRow server={server} myKey={ME} username="me" />);
    fireEvent.click(screen.getByRole("button", { name: "Edit" }));
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "x" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(useAppStore.getState().members[SERVER]![0]!.nickname).toBeUndefined();
  });
});
