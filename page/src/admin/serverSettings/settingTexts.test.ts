import { describe, expect, test } from "vitest";
import { historyActorText, historyChangeText, settingFailureText } from "./settingTexts";

describe("setting texts", () => {
  test.each<[Parameters<typeof settingFailureText>[0], string]>([
    [{ ok: false, status: 403, error: "nope", message: null }, "You need the “Server Settings & Permanent Deletion” permission to change this."],
    [{ ok: false, status: 400, error: "Bad channel", message: null }, "Bad channel"],
    [{ ok: false, status: 500, error: null, message: null }, "Could not save that setting."],
    [{ ok: false, status: null, error: null, message: "Failed to fetch" }, "Could not save that setting."],
  ])("refused write %j", (outcome, text) => {
    expect(settingFailureText(outcome)).toBe(text);
  });

  const names: Record<string, string> = { c1: "general" };
  test.each<[string, string, string, string]>([
    ["server_messages_channel", "c1", "Server messages channel: #general", "channel"],
    ["events_channel", "c9", "Events channel: #c9", "channel"],
    ["events_channel", "none", "Events channel: None", "channel"],
    ["server_messages_channel", "", "Server messages channel: None", "channel"],
    ["dms_disabled", "true", "Direct messages disabled: Enabled", "enabled"],
    ["bots_enabled", "false", "Bots allowed on this server: Disabled", "disabled"],
    ["mystery", "true", "Enabled", "enabled"],
  ])("history %s → %s", (key, to, text, tone) => {
    expect(historyChangeText({ key, to }, (id) => names[id])).toEqual({ text, tone });
  });

  test("history actor", () => {
    expect(historyActorText({ actorUsername: "alice", actorPublicKey: "k" })).toBe("by alice");
    expect(historyActorText({ actorPublicKey: "ABCDEFGHIJ" })).toBe("by ABCDEFGH…");
  });
});
