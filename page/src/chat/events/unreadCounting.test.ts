import { describe, expect, it } from "vitest";
import { createCountedIds } from "./countedIds";
import { countNewMessage, type UnreadContext } from "./unreadCounting";

const ME = "me-key";
const context = (extra: Partial<UnreadContext> = {}): UnreadContext => ({
  myKey: ME,
  currentChannelId: "open",
  counted: createCountedIds(),
  mentionSoundOn: true,
  everyMessageSoundOn: false,
  ...extra,
});

describe("counting a NEW_MESSAGE", () => {
  it.each([
    ["a message elsewhere", { channelId: "c", id: 1, senderId: "x" }, {}, { counted: true, channelId: "c", mention: false, sound: false }],
    ["no channel", { id: 1, senderId: "x" }, {}, { counted: false }],
    ["the open channel", { channelId: "open", id: 1, senderId: "x" }, {}, { counted: false }],
    ["my own message", { channelId: "c", id: 1, senderId: ME }, {}, { counted: false }],
    ["a mention", { channelId: "c", id: 1, senderId: "x", mentionedPublicKeys: [ME] }, {}, { counted: true, channelId: "c", mention: true, sound: true }],
    [
      "a mention with the mention sound off",
      { channelId: "c", id: 1, senderId: "x", mentionedPublicKeys: [ME] },
      { mentionSoundOn: false },
      { counted: true, channelId: "c", mention: true, sound: false },
    ],
    [
      "a mention whose notify list omits me",
      { channelId: "c", id: 1, senderId: "x", mentionedPublicKeys: [ME], notifyPublicKeys: ["other"] },
      {},
      { counted: true, channelId: "c", mention: true, sound: false },
    ],
    [
      "a notified plain message with every-message sound on",
      { channelId: "c", id: 1, senderId: "x", notifyPublicKeys: [ME] },
      { everyMessageSoundOn: true },
      { counted: true, channelId: "c", mention: false, sound: true },
    ],
    [
      "a notified plain message with every-message sound off",
      { channelId: "c", id: 1, senderId: "x", notifyPublicKeys: [ME] },
      {},
      { counted: true, channelId: "c", mention: false, sound: false },
    ],
    ["numeric channel ids", { channelId: 5, id: 1, senderId: "x" }, { currentChannelId: "5" }, { counted: false }],
    ["in the direct-message view", { channelId: "open", id: 1, senderId: "x" }, { currentChannelId: null }, { counted: true, channelId: "open", mention: false, sound: false }],
  ])("%s", (_name, message, extra, expected) => {
    expect(countNewMessage(message, context(extra))).toEqual(expected);
  });

  it("counts a message delivered twice once", () => {
    const shared = context();
    expect(countNewMessage({ channelId: "c", id: 9, senderId: "x" }, shared).counted).toBe(true);
    expect(countNewMessage({ channelId: "c", id: 9, senderId: "x" }, shared).counted).toBe(false);
    expect(countNewMessage({ channelId: "c", id: 10, senderId: "x" }, shared).counted).toBe(true);
  });
});

describe("the counted-id set", () => {
  it("evicts the 250 oldest when the 501st distinct id arrives", () => {
    const ids = createCountedIds();
    for (let id = 1; id <= 500; id += 1) ids.add(String(id));
    expect(ids.size()).toBe(500);
    expect(ids.add("501")).toBe(true);
    expect(ids.size()).toBe(251);
    expect(ids.has("250")).toBe(false);
    expect(ids.has("251")).toBe(true);
    expect(ids.add("1")).toBe(true);
    expect(ids.add("300")).toBe(false);
  });
});
