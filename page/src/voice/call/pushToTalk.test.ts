import { afterEach, describe, expect, it } from "vitest";
import { pushToTalkKey, setPushToTalkKey, watchPushToTalk } from "./pushToTalk";

const key = (type: string, init: KeyboardEventInit) => new KeyboardEvent(type, init);

afterEach(() => localStorage.clear());

describe("push-to-talk", () => {
  it("keeps the chosen key; a stored value that is no binding reads as none", () => {
    expect(pushToTalkKey()).toBeNull();
    setPushToTalkKey({ ctrl: false, alt: false, shift: false, key: "v" });
    expect(pushToTalkKey()).toEqual({ ctrl: false, alt: false, shift: false, key: "v" });
    localStorage.setItem("lumetta-push-to-talk-key", '{"key":7}');
    expect(pushToTalkKey()).toBeNull();
  });

  it.each<[string, Event[], boolean[]]>([
    ["down, repeats and up", [key("keydown", { key: "v" }), key("keydown", { key: "v", repeat: true }), key("keyup", { key: "v" })], [true, false]],
    ["another key does nothing", [key("keydown", { key: "b" }), key("keyup", { key: "b" })], []],
    ["the wrong modifiers do nothing", [key("keydown", { key: "v", ctrlKey: true })], []],
    ["losing focus while held releases", [key("keydown", { key: "V" }), new Event("blur")], [true, false]],
  ])("%s", (_name, events, expected) => {
    const target = new EventTarget();
    const seen: boolean[] = [];
    const stop = watchPushToTalk(target, () => ({ ctrl: false, alt: false, shift: false, key: "v" }), (p) => seen.push(p));
    for (const event of events) target.dispatchEvent(event);
    expect(seen).toEqual(expected);
    stop();
  });

  it("without a key nothing is pressed; stopping while held releases", () => {
    const target = new EventTarget();
    const seen: boolean[] = [];
    let binding: { ctrl: boolean; alt: boolean; shift: boolean; key: string } | null = null;
    const stop = watchPushToTalk(target, () => binding, (p) => seen.push(p));
    target.dispatchEvent(key("keydown", { key: " " }));
    binding = { ctrl: false, alt: false, shift: false, key: " " };
    target.dispatchEvent(key("keydown", { key: " " }));
    stop();
    expect(seen).toEqual([true, false]);
  });
});
