// @vitest-environment node
// What the local server enforces as a real one does: timed restrictions end on their own, new
// members get the default roles, a deleted group takes its channels along, emoji pictures are
// judged by their bytes, the settings take effect, and paging keeps rows that share a time.
import { generateKeyPairSync, sign } from "node:crypto";
import { beforeEach, describe, expect, test } from "vitest";
import { startCommunityServer } from "../../../testing/community-server/server.mjs";
import { startRouteServer, type TestUser } from "../core/api/testing/routeServer";
import type { AdminExtraControls } from "../../../testing/community-server/admin-extra.mjs";
import type { HistoryControls } from "../../../testing/community-server/chat-history.mjs";
import type { FriendsControls } from "../../../testing/community-server/friends.mjs";

const START = Date.UTC(2026, 2, 1, 12);
const HOUR = 3_600_000;
let clock = START;
const { server, users: { owner, mod } } = await startRouteServer({ owner: { username: "olga", role: "owner" }, mod: { username: "ada", role: "admin" } }, { now: () => clock });
server.chat.setOwner(owner.publicKey);

beforeEach(() => {
  clock = START;
});

const iso = (time: number) => new Date(time).toISOString();
const memberRecord = async (key: string) =>
  ((await owner.call("GET", "/members")).body as { publicKey: string; [field: string]: unknown }[]).find((m) => m.publicKey === key);
const channelsOf = async (user: TestUser) => (await user.call("GET", "/channels")).body as { id: string; name: string; groupId: string | null }[];

// Someone outside the server who asks to join with a signed request.
function stranger(username: string) {
  const { publicKey: pub, privateKey } = generateKeyPairSync("ed25519");
  const publicKey = pub.export({ format: "jwk" }).x as string;
  // Each attempt a millisecond later: a signature is good for one use only.
  const join = () => {
    clock += 1;
    const timestamp = iso(clock);
    const signature = sign(null, Buffer.from(`join:${publicKey}:${timestamp}`), privateKey).toString("base64url");
    return fetch(`${server.url}/join`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ publicKey, username, timestamp, signature }),
    }).then((response) => response.json() as Promise<{ status?: string }>);
  };
  return { publicKey, join };
}

describe("timed restrictions", () => {
  test.each([
    ["timeout", "/moderation/timeout", "timedOut"],
    ["voice ban", "/moderation/voice-ban", "voiceBanned"],
    ["chat ban", "/moderation/chat-ban", "chatBanned"],
  ])("a %s for two hours holds until its time, then ends without anyone lifting it", async (_name, path, field) => {
    const target = server.chat.createUser({ username: `t-${field}` });
    const until = iso(clock + 2 * HOUR);
    expect((await mod.call("POST", path, { targetPublicKey: target.publicKey, banType: "duration", banUntil: until })).status).toBe(200);
    clock += 2 * HOUR - 1;
    expect(await memberRecord(target.publicKey)).toMatchObject({ [field]: true });
    clock += 1;
    expect(await memberRecord(target.publicKey)).toMatchObject({ [field]: false });
  });

  test("a timed-out member can neither post nor join voice, and can again once it ends", async () => {
    const target = server.chat.createUser({ username: "quiet" });
    const general = (await channelsOf(target)).find((c) => c.name === "general")!.id;
    const lounge = (await channelsOf(target)).find((c) => c.name === "Lounge")!.id;
    const post = () => {
      const timestamp = iso(clock);
      const content = `hello ${clock}`;
      return target.call("POST", "/messages", {
        roomId: general, content, timestamp, userId: target.publicKey, signature: target.sign(`${general}:${timestamp}:${content}`),
      });
    };
    const voice = () => target.call("GET", `/get-voice-token?room=${lounge}`);
    await mod.call("POST", "/moderation/timeout", { targetPublicKey: target.publicKey, banType: "duration", banUntil: iso(clock + HOUR) });
    expect([(await post()).status, (await voice()).status]).toEqual([403, 403]);
    expect((await memberRecord(target.publicKey))?.timeoutUntil).toBe(iso(START + HOUR));
    clock += HOUR;
    expect([(await post()).status, (await voice()).status]).toEqual([200, 200]);
    expect((await memberRecord(target.publicKey))?.timeoutUntil).toBeNull();
  });

  test("a permanent voice ban stays until it is lifted", async () => {
    const target = server.chat.createUser({ username: "loud" });
    await mod.call("POST", "/moderation/voice-ban", { targetPublicKey: target.publicKey, banType: "permanent" });
    clock += 1000 * 24 * HOUR;
    expect(await memberRecord(target.publicKey)).toMatchObject({ voiceBanned: true });
    await mod.call("POST", "/moderation/voice-unban", { targetPublicKey: target.publicKey });
    expect(await memberRecord(target.publicKey)).toMatchObject({ voiceBanned: false });
  });

  test("a timed ban from the server leaves the ban list at its time and the person may join again", async () => {
    const person = stranger("spammer");
    expect((await person.join()).status).toBe("active");
    await mod.call("POST", "/admin/ban", { targetPublicKey: person.publicKey, banType: "duration", banUntil: iso(clock + 24 * HOUR) });
    expect((await person.join()).status).toBe("banned");
    clock += 24 * HOUR;
    expect((await mod.call("GET", "/admin/bans")).body).toEqual([]);
    expect((await person.join()).status).toBe("active");
  });
});

describe("joining", () => {
  test("an approved request gets the default roles, and the audit log says so", async () => {
    await owner.call("PUT", "/roles", [
      { id: "regulars", name: "Regulars", color: "#68d391", display: "none", permissions: [] },
      { id: "readers", name: "Readers", color: "#4299e1", display: "none", permissions: [] },
    ]);
    expect((await owner.call("PUT", "/server-settings/default-roles", { roleIds: ["regulars"] })).status).toBe(200);
    server.chat.setRequireApproval(true);
    const person = stranger("newbie");
    expect((await person.join()).status).toBe("awaiting_to_join");
    expect((await mod.call("POST", `/members/${encodeURIComponent(person.publicKey)}/approve`)).status).toBe(200);
    expect(((await memberRecord(person.publicKey))?.customRoles as { id: string }[]).map((r) => r.id)).toEqual(["regulars"]);
    const log = (await owner.call("GET", "/history")).body as { activityName: string; target?: { publicKey: string } }[];
    expect(log.filter((entry) => entry.target?.publicKey === person.publicKey)).toMatchObject([
      { activityName: "role_assign", metadata: { roleName: "Regulars", viaDefault: true } },
      { activityName: "approve" },
    ]);
    await owner.call("PUT", "/server-settings/default-roles", { roleIds: [] });
    server.chat.setRequireApproval(false);
  });

  test.each([
    [false, []],
    [true, ["readers"]],
  ])("with roles kept on rejoin %s, a kicked member comes back with %j", async (keep, roles) => {
    await owner.call("PATCH", "/server-settings", { retainRolesOnRejoin: keep });
    const person = stranger(`back-${keep}`);
    await person.join();
    await owner.call("POST", "/roles/readers/assign", { publicKey: person.publicKey });
    await mod.call("POST", "/admin/kick", { targetPublicKey: person.publicKey });
    expect((await person.join()).status).toBe("active");
    expect(((await memberRecord(person.publicKey))?.customRoles as { id: string }[]).map((r) => r.id)).toEqual(roles);
  });
});

describe("channel groups", () => {
  test("deleting a group hides its channels; restoring one channel brings the group back; restoring the group brings it back empty", async () => {
    const member = server.chat.createUser({ username: "viewer" });
    const group = (await owner.call("POST", "/channel-groups", { name: "Games" })).body as { id: string };
    const chess = (await owner.call("POST", "/channels", { name: "chess", groupId: group.id })).body as { id: string };
    const go = (await owner.call("POST", "/channels", { name: "go", groupId: group.id })).body as { id: string };
    expect((await mod.call("DELETE", `/channel-groups/${group.id}`)).status).toBe(200);
    expect((await channelsOf(member)).map((c) => c.name)).not.toEqual(expect.arrayContaining(["chess"]));
    expect((await channelsOf(member)).map((c) => c.name)).not.toEqual(expect.arrayContaining(["go"]));
    expect((await member.call("GET", `/chat-history?channel=${chess.id}`)).status).toBe(404);
    expect((await owner.call("GET", "/channel-groups/deleted")).body).toEqual([
      expect.objectContaining({ id: group.id, name: "Games", deletedChannelCount: 2, deletedByUsername: "ada" }),
    ]);
    expect(((await owner.call("GET", "/channels/deleted")).body as { name: string }[]).map((c) => c.name)).toEqual(["chess", "go"]);

    expect((await owner.call("POST", `/channels/${chess.id}/restore`)).status).toBe(200);
    expect(((await member.call("GET", "/channel-groups")).body as { id: string }[]).map((g) => g.id)).toContain(group.id);
    expect((await channelsOf(member)).find((c) => c.id === chess.id)?.groupId).toBe(group.id);
    expect((await channelsOf(member)).some((c) => c.id === go.id)).toBe(false);

    await owner.call("DELETE", `/channel-groups/${group.id}`);
    expect((await owner.call("POST", `/channel-groups/${group.id}/restore`)).status).toBe(200);
    expect(((await member.call("GET", "/channel-groups")).body as { id: string }[]).map((g) => g.id)).toContain(group.id);
    expect((await channelsOf(member)).some((c) => c.groupId === group.id)).toBe(false);
  });
});

describe("custom emoji", () => {
  const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13];
  const WEBP = [...Buffer.from("RIFF"), 4, 0, 0, 0, ...Buffer.from("WEBPVP8 ")];
  const upload = async (name: string, bytes: number[], claimed = "image/webp") => {
    const form = new FormData();
    form.append("name", name);
    form.append("file", new Blob([new Uint8Array(bytes)], { type: claimed }), `${name}.webp`);
    const response = await fetch(`${server.url}/emojis`, { method: "POST", headers: { Authorization: `Bearer ${owner.token}` }, body: form });
    return { status: response.status, body: (await response.json()) as { error?: string } };
  };

  test.each([
    ["an HTML page", [...Buffer.from("<html><script>alert(1)</script>")]],
    ["a script", [...Buffer.from("alert(1)")]],
    ["a RIFF file that is not WebP", [...Buffer.from("RIFF"), 4, 0, 0, 0, ...Buffer.from("WAVEfmt ")]],
    ["an empty file", []],
  ])("refuses %s named as a WebP picture, with a reason", async (_what, bytes) => {
    const answer = await upload("bad", bytes);
    expect(answer).toEqual({ status: 400, body: { error: "The file is not a WebP, PNG, JPEG or GIF picture" } });
  });

  test.each([
    ["WebP", WEBP, "image/webp"],
    ["PNG", PNG, "image/png"],
    ["JPEG", [0xff, 0xd8, 0xff, 0xe0, 0, 16], "image/jpeg"],
    ["GIF", [...Buffer.from("GIF89a"), 1, 0, 1, 0], "image/gif"],
  ])("takes a %s picture and serves it as its own type, not to be sniffed", async (name, bytes, type) => {
    const emojiName = `ok_${name.toLowerCase()}`;
    expect((await upload(emojiName, bytes, "text/html")).status).toBe(200);
    const emoji = ((await owner.call("GET", "/emojis?v=")).body.emojis as { name: string; url: string }[]).find((e) => e.name === emojiName)!;
    const picture = await fetch(server.url + emoji.url);
    expect(picture.headers.get("content-type")).toBe(type);
    expect(picture.headers.get("x-content-type-options")).toBe("nosniff");
    expect([...new Uint8Array(await picture.arrayBuffer())]).toEqual(bytes);
  });
});

describe("settings that take effect", () => {
  test("with direct messages disabled a new message is refused; the conversation so far stays readable", async () => {
    const ann = server.chat.createUser({ username: "ann" });
    const bob = server.chat.createUser({ username: "bob" });
    (server.friends as FriendsControls).befriend(ann.publicKey, bob.publicKey);
    const send = (content: string) => {
      const timestamp = iso(clock);
      return ann.call("POST", "/relay/dm", {
        senderId: ann.publicKey, recipientId: bob.publicKey, timestamp, content, signature: ann.sign(`dm:${bob.publicKey}:${timestamp}:${content}`),
      });
    };
    expect((await send("Zmlyc3Q=")).status).toBe(200);
    await owner.call("PATCH", "/server-settings", { dmsDisabled: true });
    clock += 1000;
    expect(await send("c2Vjb25k")).toEqual({ status: 403, body: { error: "Direct messages are disabled on this server" } });
    const history = await bob.call("GET", `/relay/dm-history?me=${encodeURIComponent(bob.publicKey)}&with=${encodeURIComponent(ann.publicKey)}`);
    expect((history.body as { content: string }[]).map((m) => m.content)).toEqual(["Zmlyc3Q="]);
    await owner.call("PATCH", "/server-settings", { dmsDisabled: false });
    expect((await send("dGhpcmQ=")).status).toBe(200);
  });

  test("the every-message default reaches members who have not chosen, and only as the default", async () => {
    const chooser = server.chat.createUser({ username: "chooser" });
    const follower = server.chat.createUser({ username: "follower" });
    await chooser.call("PUT", "/me/notification-prefs", { allMessages: false });
    await owner.call("PATCH", "/server-settings", { notifyAllMessagesDefault: true });
    expect((await follower.call("GET", "/me/notification-prefs")).body).toEqual({ serverDefaultAll: true, allMessages: null, channels: {} });
    expect((await chooser.call("GET", "/me/notification-prefs")).body).toEqual({ serverDefaultAll: true, allMessages: false, channels: {} });
    await owner.call("PATCH", "/server-settings", { notifyAllMessagesDefault: false });
    expect((await follower.call("GET", "/me/notification-prefs")).body.serverDefaultAll).toBe(false);
  });
});

describe("paging keeps rows that share a time", () => {
  // 52 rows, the last four of the first page's time shared with the two after it.
  const times = Array.from({ length: 52 }, (_, i) => START + (i < 4 ? 0 : i) * 1000);

  test("the audit log: before alone continues strictly before; with the row's id nothing is lost or repeated", async () => {
    const fresh = await startCommunityServer({ now: () => clock });
    try {
      const boss = fresh.chat.createUser({ username: "boss", role: "owner" });
      for (const time of times) {
        clock = time;
        (fresh.adminExtra as AdminExtraControls).record({ activityName: "kick", actor: { publicKey: boss.publicKey } });
      }
      type Row = { id: string; timestamp: string };
      const first = (await boss.call("GET", "/history")).body as Row[];
      expect(first).toHaveLength(50);
      const last = first.at(-1)!;
      expect(last.timestamp).toBe(iso(START));
      const byTime = (await boss.call("GET", `/history?before=${encodeURIComponent(last.timestamp)}`)).body as Row[];
      expect(byTime).toEqual([]);
      const next = (await boss.call("GET", `/history?before=${encodeURIComponent(last.timestamp)}&beforeId=${last.id}`)).body as Row[];
      const ids = [...first, ...next].map((row) => row.id);
      expect(ids).toHaveLength(52);
      expect(new Set(ids).size).toBe(52);
    } finally {
      await fresh.close();
    }
  });

  test.each([
    ["history", "timestamp"],
    ["messages", "timestamp"],
    ["media", "createdAt"],
  ])("the log browser's %s", async (path, timeField) => {
    const fresh = await startCommunityServer({ now: () => clock });
    try {
      const boss = fresh.chat.createUser({ username: "boss", role: "owner" });
      const general = (await channelsOf(boss)).find((c) => c.name === "general")!.id;
      const extra = fresh.adminExtra as AdminExtraControls;
      for (const time of times) {
        clock = time;
        if (path === "history") extra.record({ activityName: "kick", actor: { publicKey: boss.publicKey } });
        if (path === "media") extra.addMedia({ url: "/uploads/media/x.png", mimeType: "image/png", sizeBytes: 1, uploaderKey: boss.publicKey });
      }
      if (path === "messages") {
        (fresh.history as HistoryControls).seed(general, 4, { senderId: boss.publicKey, endAt: START, stepMs: 0 });
        (fresh.history as HistoryControls).seed(general, 48, { senderId: boss.publicKey, endAt: START + 51_000 });
      }
      type Row = { id: string | number; [field: string]: unknown };
      const first = (await boss.call("GET", `/log-browser/${path}`)).body as Row[];
      const last = first.at(-1)!;
      const query = `before=${encodeURIComponent(String(last[timeField]))}&beforeId=${encodeURIComponent(String(last.id))}`;
      const next = (await boss.call("GET", `/log-browser/${path}?${query}`)).body as Row[];
      const ids = [...first, ...next].map((row) => String(row.id));
      expect(first).toHaveLength(50);
      expect(new Set(ids).size).toBe(52);
    } finally {
      await fresh.close();
    }
  });
});
