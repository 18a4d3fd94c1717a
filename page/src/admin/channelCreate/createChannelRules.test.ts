import { describe, expect, test } from "vitest";
import {
  allowedVisibilities,
  createBody,
  dialogTitle,
  duplicateWarning,
  initialDraft,
  noPermissionText,
  refusalText,
} from "./createChannelRules";

describe("who may create what", () => {
  test.each([
    ["text", ["create_channel"], ["public"]],
    ["text", ["create_channel", "create_private_text_channel"], ["public", "private"]],
    ["canvas", ["create_private_text_channel"], ["private"]],
    ["voice", ["create_private_text_channel"], []],
    ["voice", ["create_private_voice_channel"], ["private"]],
    ["watch", [], []],
  ] as const)("%s with %j allows %j", (kind, permissions, expected) => {
    expect(allowedVisibilities(kind, new Set(permissions))).toEqual(expected);
  });

  test.each([
    [["public", "private"], { visibility: "public", defaultAccess: "full", entries: [] }],
    [["private"], { visibility: "private", defaultAccess: "view", entries: [] }],
    [[], null],
  ] as const)("the first draft for %j", (allowed, draft) => {
    expect(initialDraft(allowed)).toEqual(draft);
  });
});

describe("texts", () => {
  test.each([
    ["text", "New Text Channel", "You don't have permission to create text channels."],
    ["embed", "New Web Page Channel", "You don't have permission to create web page channels."],
    ["watch", "New Watch Together Channel", "You don't have permission to create watch together channels."],
  ] as const)("%s", (kind, title, refusal) => {
    expect(dialogTitle(kind)).toBe(title);
    expect(noPermissionText(kind)).toBe(refusal);
  });

  test.each([
    ["  General ", "A channel called “General” already exists. You can still create this one — they’ll just look alike in the sidebar."],
    ["news", null],
    ["   ", null],
  ])("name %j", (name, warning) => {
    expect(duplicateWarning(name, [{ name: "general" }, { name: "Lounge" }])).toBe(warning);
  });

  test.each([
    [403, "Nope", "You don't have permission to create that kind of channel."],
    [400, "Name taken", "Name taken"],
    [500, null, "Could not create that channel."],
  ])("a %s refusal reads", (status, error, text) => {
    expect(refusalText(status, error)).toBe(text);
  });
});

describe("the request", () => {
  const draft = { visibility: "private" as const, defaultAccess: "view" as const, entries: [{ subjectType: "role" as const, subjectId: "r1", level: "full" as const }] };

  test.each([
    ["a blank name sends nothing", { kind: "text", name: "  ", embedUrl: "", groupId: "", draft }, { refusal: null }],
    ["an embed without an address is refused", { kind: "embed", name: "map", embedUrl: " ", groupId: "", draft }, { refusal: "Enter the address of the page this channel shows." }],
    [
      "an embed carries its trimmed address and group",
      { kind: "embed", name: " map ", embedUrl: " https://map.example/live ", groupId: "g1", draft },
      { body: { name: "map", type: "embed", embedUrl: "https://map.example/live", groupId: "g1", visibility: "private", defaultAccess: "view", entries: draft.entries } },
    ],
    [
      "other kinds send no address",
      { kind: "canvas", name: "board", embedUrl: "https://x.example", groupId: "", draft: null },
      { body: { name: "board", type: "canvas", visibility: "public", defaultAccess: "full" } },
    ],
  ] as const)("%s", (_name, input, expected) => {
    expect(createBody(input)).toEqual(expected);
  });
});
