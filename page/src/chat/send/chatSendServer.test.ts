// @vitest-environment node
// The local server's send family: signed, deduplicated posts, uploads at their size limit, TYPING.
import { beforeEach, describe, expect, it } from "vitest";
import WebSocket from "ws";
import { startRouteServer, type TestUser } from "../../core/api/testing/routeServer";
import type { SendControls } from "../../../../testing/community-server/chat-send.mjs";

const { server, users: { ann, bob }, general } = await startRouteServer({ ann: { username: "ann" }, bob: { username: "bob" } });
const send = () => server.send as SendControls;

let tempId = 1_700_000_000_000;
beforeEach(() => {
  tempId += 1;
});

function post(user: TestUser, fields: Record<string, unknown> = {}) {
  const timestamp = new Date(tempId).toISOString();
  const content = (fields.content as string | undefined) ?? "hello";
  const roomId = (fields.roomId as string | undefined) ?? general;
  return user.call("POST", "/messages", {
    roomId,
    content,
    timestamp,
    tempId,
    replyToId: null,
    userId: user.publicKey,
    senderName: "ann",
    signature: user.sign(`${roomId}:${timestamp}:${content}`),
    ...fields,
  });
}

function openSocket(user: TestUser): Promise<{ frames: Record<string, unknown>[]; socket: WebSocket }> {
  const socket = new WebSocket(`${server.url.replace("http", "ws")}/ws?token=${encodeURIComponent(user.token)}`);
  const frames: Record<string, unknown>[] = [];
  socket.on("message", (data) => frames.push(JSON.parse(String(data))));
  return new Promise((resolve) => socket.on("open", () => resolve({ frames, socket })));
}

async function until(condition: () => boolean) {
  for (let i = 0; i < 200 && !condition(); i += 1) await new Promise((r) => setTimeout(r, 10));
  expect(condition()).toBe(true);
}

describe("POST /messages", () => {
  it("stores a signed message and echoes it with the temporary id", async () => {
    const { frames, socket } = await openSocket(ann);
    const answer = await post(ann, { content: "hi there", replyToId: 3 });
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({ channelId: general, content: "hi there", senderId: ann.publicKey, senderName: "ann", type: "text", replyToId: 3 });
    await until(() => frames.some((f) => f.type === "NEW_MESSAGE"));
    expect(frames.find((f) => f.type === "NEW_MESSAGE")).toMatchObject({ id: answer.body.id, tempId, messageType: "text", content: "hi there" });
    socket.close();
  });

  it("stores one message however often the same temporary id is posted", async () => {
    const before = send().stored().length;
    const answers = await Promise.all([post(ann), post(ann), post(ann)]);
    expect(answers.map((a) => a.status)).toEqual([200, 200, 200]);
    expect(new Set(answers.map((a) => a.body.id)).size).toBe(1);
    expect(send().stored().length).toBe(before + 1);
    expect(send().countByTempId(ann.publicKey, tempId)).toBe(1);
    // Another sender's message with the same temporary id is its own.
    expect((await post(bob)).body.id).not.toBe(answers[0]!.body.id);
  });

  it.each([
    ["a signature over other text", { signature: "A".repeat(86) }, 403, "Invalid signature"],
    ["a signature of the wrong shape", { signature: "nope" }, 403, "Invalid signature"],
    ["a sender other than the session", { userId: "x".repeat(43) }, 403, "userId does not match the session"],
    ["no room", { roomId: "" }, 400, "roomId is required"],
    ["an unknown channel", { roomId: "c999" }, 404, "Channel not found"],
    ["blank text", { content: "  " }, 400, "Message is empty"],
    ["a broken time", { timestamp: "yesterday" }, 400, "content and timestamp are required"],
  ])("refuses %s", async (_case, fields, status, error) => {
    const before = send().stored().length;
    let body: Record<string, unknown> = fields;
    if ("roomId" in fields || "content" in fields) {
      // Sign what is sent, so only the named fault is wrong.
      const timestamp = new Date(tempId).toISOString();
      const roomId = (fields as { roomId?: string }).roomId ?? general;
      const content = (fields as { content?: string }).content ?? "hello";
      body = { ...fields, timestamp, signature: ann.sign(`${roomId}:${timestamp}:${content}`) };
    }
    const answer = await post(ann, body);
    expect([answer.status, answer.body.error]).toEqual([status, error]);
    expect(send().stored().length).toBe(before);
  });

  it("refuses a member who may only react", async () => {
    server.chat.setChannelAccess(general, bob.publicKey, "react");
    const answer = await post(bob);
    server.chat.setChannelAccess(general, bob.publicKey, null);
    expect([answer.status, answer.body.error]).toEqual([403, "You cannot post in this channel"]);
  });
});

describe("POST /upload", () => {
  async function upload(bytes: number, type = "video/mp4", name = "clip.mp4") {
    const form = new FormData();
    form.append("file", new File([new Uint8Array(bytes)], name, { type }));
    const response = await fetch(`${server.url}/upload`, { method: "POST", headers: { Authorization: `Bearer ${ann.token}` }, body: form });
    return { status: response.status, body: (await response.json()) as { url?: string; error?: string } };
  }

  it("takes a file of exactly 20,971,520 bytes and refuses one more", async () => {
    const accepted = await upload(20_971_520);
    expect(accepted.status).toBe(200);
    expect(accepted.body.url).toMatch(/^\/uploads\/media\/[0-9a-f-]{36}\.mp4$/);
    expect(send().upload(accepted.body.url!.split("/").pop()!)!.data.length).toBe(20_971_520);
    expect(await upload(20_971_521)).toEqual({ status: 413, body: { error: "File too large" } });
  });

  it("keeps the file under a name of its own, never the sender's", async () => {
    const answer = await upload(3, "image/png", "../../etc/passwd.png");
    expect(answer.body.url).toMatch(/^\/uploads\/media\/[0-9a-f-]{36}\.png$/);
  });

  it.each([
    ["text/html", 415, "Unsupported file type"],
    ["image/svg+xml", 415, "Unsupported file type"],
  ])("refuses a file of type %s", async (type, status, error) => {
    expect(await upload(3, type, "x")).toEqual({ status, body: { error } });
  });

  it("refuses a form without a file part and a body that is not a form", async () => {
    const form = new FormData();
    form.append("other", "x");
    const noFile = await fetch(`${server.url}/upload`, { method: "POST", headers: { Authorization: `Bearer ${ann.token}` }, body: form });
    expect(noFile.status).toBe(400);
    const notForm = await ann.call("POST", "/upload", { file: "x" });
    expect(notForm.status).toBe(400);
  });
});

describe("TYPING", () => {
  it("reaches the channel's viewers under the sender's member name", async () => {
    const a = await openSocket(ann);
    const b = await openSocket(bob);
    a.socket.send(JSON.stringify({ type: "TYPING", username: "someone else", channelId: general }));
    await until(() => b.frames.some((f) => f.type === "TYPING"));
    expect(b.frames.find((f) => f.type === "TYPING")).toEqual({ type: "TYPING", channelId: general, username: "ann" });
    a.socket.close();
    b.socket.close();
  });
});
