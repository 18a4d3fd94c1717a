// @vitest-environment node
// The local server's voice routes: room tokens with their refusals, and the self status.
import { createHmac } from "node:crypto";
import { describe, expect, it } from "vitest";
import { startRouteServer } from "../../core/api/testing/routeServer";
import type { VoiceControls } from "../../../../testing/community-server/voice.mjs";

const { server, users: { owner, member } } = await startRouteServer({ owner: { username: "olga", role: "owner" }, member: { username: "mark", role: "member" } });
const voice = () => (server as unknown as { voice: VoiceControls }).voice;
const channels = (await owner.call("GET", "/channels")).body as { id: string; type: string }[];
const voiceId = channels.find((c) => c.type === "voice")!.id;
const textId = channels.find((c) => c.type === "text")!.id;

const claimsOf = (token: string) => JSON.parse(Buffer.from(token.split(".")[1]!, "base64url").toString());

describe("GET /get-voice-token", () => {
  it("answers a signed token for the identity with the unit's address and moderation", async () => {
    const answer = await member.call("GET", `/get-voice-token?room=${voiceId}&identity=${encodeURIComponent("Mark M")}`);
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({ livekitUrl: voice().unit.livekitUrl, serverMuted: false, serverDeafened: false });
    const [header, claims, signature] = answer.body.token.split(".");
    expect(createHmac("sha256", voice().unit.apiSecret).update(`${header}.${claims}`).digest("base64url")).toBe(signature);
    expect(claimsOf(answer.body.token)).toMatchObject({ sub: "Mark M", video: { room: voiceId, roomJoin: true } });
  });

  it("names the screen publisher after the member for a screen token", async () => {
    const answer = await member.call("GET", `/get-voice-token?room=${voiceId}&purpose=screen`);
    expect(Object.keys(answer.body).sort()).toEqual(["livekitUrl", "token"]);
    expect(claimsOf(answer.body.token).sub).toBe("mark#screen");
  });

  it.each([
    ["a text channel", () => `/get-voice-token?room=${textId}`, 404, "not_found"],
    ["an unknown room", () => "/get-voice-token?room=nope", 404, "not_found"],
    ["no room", () => "/get-voice-token", 404, "not_found"],
  ])("refuses %s", async (_name, path, status, code) => {
    const answer = await member.call("GET", path());
    expect(answer.status).toBe(status);
    expect(answer.body.code).toBe(code);
  });

  it("answers view_only where the member may only look, and carries a server mute", async () => {
    const channel = server.chat.model.liveChannel(voiceId);
    channel.defaultAccess = "view";
    expect((await member.call("GET", `/get-voice-token?room=${voiceId}`)).body.code).toBe("view_only");
    channel.defaultAccess = "full";
    voice().setModeration(member.publicKey, { muted: true });
    expect((await member.call("GET", `/get-voice-token?room=${voiceId}`)).body).toMatchObject({ serverMuted: true, serverDeafened: false });
  });
});

describe("POST /voice-state/self-status", () => {
  it("keeps the caller's flags and refuses bad ones", async () => {
    expect((await member.call("POST", "/voice-state/self-status", { channelId: voiceId, muted: true, deafened: false })).status).toBe(200);
    expect(voice().selfStatus(voiceId, member.publicKey)).toEqual({ muted: true, deafened: false });
    expect((await member.call("POST", "/voice-state/self-status", { channelId: voiceId, muted: "yes", deafened: false })).status).toBe(400);
    expect((await member.call("POST", "/voice-state/self-status", { channelId: "nope", muted: true, deafened: true })).status).toBe(404);
  });
});
