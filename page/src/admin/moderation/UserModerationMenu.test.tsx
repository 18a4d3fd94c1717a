import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore, type Member } from "../../core/store/appStore";
import { UserInteractionProvider, useUserInteraction } from "../../core/UserInteractionProvider";
import { answer, callsTo, resetFakeApi } from "../testing/fakeApi";
import { MemberModerationMenu, useModerationControls } from "./UserModerationMenu";

vi.mock("../../core/api", async () => (await import("../testing/fakeApi")).apiModule);

const URL = "https://srv.test";
const bob: Member = { publicKey: "bobkey", username: "bob", role: "member", serverMuted: false };
const olga: Member = { publicKey: "olgakey", username: "olga", role: "owner" };

function Row({ member }: { member: Member }) {
  const { onContextMenu } = useUserInteraction(member.publicKey, URL, member);
  return <div onContextMenu={onContextMenu}>{member.username}</div>;
}

const flush = () => act(async () => {});
const menuLabels = () => screen.getAllByRole("menuitem").map((item) => item.textContent);

beforeEach(() => {
  resetFakeApi();
  act(() => {
    useAppStore.getState().setMembers(URL, [bob, olga]);
    useAppStore.getState().setMyPermissions(URL, ["kick_members", "moderate_voice"]);
  });
});
afterEach(cleanup);

describe("member menu", () => {
  test("entries by permission; the owner gets none", () => {
    render(
      <UserInteractionProvider MemberMenu={MemberModerationMenu}>
        <Row member={bob} />
        <Row member={olga} />
      </UserInteractionProvider>,
    );
    fireEvent.contextMenu(screen.getByText("bob"));
    expect(menuLabels()).toEqual(["View Profile", "Server Mute", "Server Deafen", "Ban from Voice", "Kick from Server", "Copy Public Key"]);
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.contextMenu(screen.getByText("olga"));
    expect(menuLabels()).toEqual(["View Profile", "Copy Public Key"]);
  });

  test("a direct action changes the store only when the server accepts it; a dialog outlives the menu", async () => {
    answer("POST /moderation/server-mute", { body: { ok: true } });
    render(
      <UserInteractionProvider MemberMenu={MemberModerationMenu}>
        <Row member={bob} />
      </UserInteractionProvider>,
    );
    fireEvent.contextMenu(screen.getByText("bob"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Server Mute" }));
    await flush();
    expect(callsTo("POST /moderation/server-mute")[0].body).toEqual({ targetPublicKey: "bobkey" });
    expect(useAppStore.getState().members[URL][0].serverMuted).toBe(true);
    fireEvent.contextMenu(screen.getByText("bob"));
    expect(menuLabels()).toContain("Remove Server Mute");
    fireEvent.click(screen.getByRole("menuitem", { name: "Kick from Server" }));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(await screen.findByRole("dialog", { name: "Kick bob" }, { timeout: 5_000 })).toBeTruthy();
  });
});

describe("moderation controls for the profile card", () => {
  function Card({ member }: { member: Member }) {
    const controls = useModerationControls({ serverUrl: URL, targetPublicKey: member.publicKey, viewerPublicKey: "olgakey", member });
    return (
      <div>
        <span data-testid="flags">{[controls.canModerate, controls.canKick, controls.canBan, controls.canModerateVoice].join(",")}</span>
        {controls.canKick && <button onClick={() => controls.open("kick")}>Kick</button>}
        {controls.dialogs}
      </div>
    );
  }

  test.each<[Member, string]>([
    [bob, "true,true,false,true"],
    [olga, "false,false,false,false"],
  ])("flags on %j", (member, flags) => {
    render(<Card member={member} />);
    expect(screen.getByTestId("flags").textContent).toBe(flags);
  });

  test("the kick action opens its dialog", async () => {
    render(<Card member={bob} />);
    fireEvent.click(screen.getByRole("button", { name: "Kick" }));
    expect(await screen.findByRole("dialog", { name: "Kick bob" }, { timeout: 5_000 })).toBeTruthy();
  });
});
