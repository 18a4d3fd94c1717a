import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { notificationBody, showDesktopNotification } from "./desktopNotification";
import { isEveryMessageSoundEnabled, isMentionSoundEnabled, playDmSound, playSound, resetSoundsForTests, SOUND_CUES } from "../../core/sounds";

interface Ramp {
  kind: "set" | "ramp";
  value: number;
  at: number;
}

class FakeAudio {
  static made = 0;
  state = "running";
  currentTime = 10;
  destination = {};
  oscillators: { frequency: number; start: number; stop: number }[] = [];
  gains: Ramp[][] = [];
  constructor() {
    FakeAudio.made++;
  }
  resume() {
    this.state = "running";
    return Promise.resolve();
  }
  createOscillator() {
    const record = { frequency: 0, start: 0, stop: 0 };
    this.oscillators.push(record);
    return {
      type: "",
      frequency: {
        set value(v: number) {
          record.frequency = v;
        },
      },
      connect: (node: unknown) => node,
      start: (t: number) => void (record.start = t),
      stop: (t: number) => void (record.stop = t),
    };
  }
  createGain() {
    const ramps: Ramp[] = [];
    this.gains.push(ramps);
    const node = {
      gain: {
        setValueAtTime: (value: number, at: number) => ramps.push({ kind: "set", value, at }),
        linearRampToValueAtTime: (value: number, at: number) => ramps.push({ kind: "ramp", value, at }),
      },
      connect: (next: unknown) => next,
    };
    return node;
  }
}

let last: FakeAudio | null = null;
beforeEach(() => {
  resetSoundsForTests();
  FakeAudio.made = 0;
  vi.stubGlobal(
    "AudioContext",
    class extends FakeAudio {
      constructor() {
        super();
        // eslint-disable-next-line @typescript-eslint/no-this-alias
        last = this;
      }
    },
  );
  localStorage.clear();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

const close = (a: number, b: number) => expect(a).toBeCloseTo(b, 6);

describe("tone cues", () => {
  test("the twelve cues", () => {
    expect(Object.keys(SOUND_CUES)).toHaveLength(12);
  });

  test("tones overlap by 15% and each rises in 10 ms, falls to its end and stops 20 ms later", () => {
    playSound("directMessage");
    const audio = last!;
    expect(audio.oscillators.map((o) => o.frequency)).toEqual([784, 659, 880]);
    const starts = audio.oscillators.map((o) => o.start);
    close(starts[0]!, 10);
    close(starts[1]!, 10 + 0.06 * 0.85);
    close(starts[2]!, 10 + 0.06 * 0.85 * 2);
    close(audio.oscillators[2]!.stop, starts[2]! + 0.12 + 0.02);
    const [set, rise, fall] = audio.gains[0]!;
    expect(set).toEqual({ kind: "set", value: 0, at: 10 });
    expect(rise!.value).toBe(0.16);
    close(rise!.at, 10.01);
    expect(fall!.value).toBe(0);
    close(fall!.at, 10.06);
  });

  test("one context serves every cue, and none without Web Audio", () => {
    playSound("micOn");
    playSound("micOff");
    expect(FakeAudio.made).toBe(1);
    vi.stubGlobal("AudioContext", undefined);
    resetSoundsForTests();
    expect(() => playSound("mention")).not.toThrow();
  });

  const settings: [string | null, string | null, boolean, boolean][] = [
    [null, null, true, false],
    ["off", "on", false, true],
    ["on", "off", true, false],
    ["anything", "yes", true, false],
  ];
  test.each(settings)("mention %s and every-message %s read as %s and %s", (mention, every, mentionOn, everyOn) => {
    if (mention !== null) localStorage.setItem("lumetta-mention-sound", mention);
    if (every !== null) localStorage.setItem("lumetta-every-message-sound", every);
    expect(isMentionSoundEnabled()).toBe(mentionOn);
    expect(isEveryMessageSoundEnabled()).toBe(everyOn);
  });

  test("with the mention sound off the direct-message cue stays silent", () => {
    last = null;
    localStorage.setItem("lumetta-mention-sound", "off");
    playDmSound();
    expect(last).toBeNull();
  });
});

describe("desktop notifications", () => {
  const bodies: [string, string][] = [
    [`hi @${"k".repeat(43)}!`, "hi @someone!"],
    [`hi @${"n".repeat(31)}`, `hi @${"n".repeat(31)}`],
    [`@${"a_b-".repeat(8)} and @${"Z".repeat(32)}`, "@someone and @someone"],
  ];
  test.each(bodies)("%s reads %s", (body, shown) => expect(notificationBody(body)).toBe(shown));

  function stubNotifications(permission: string) {
    const shown: { title: string; options: NotificationOptions }[] = [];
    vi.stubGlobal(
      "Notification",
      Object.assign(
        class {
          onclick: (() => void) | null = null;
          constructor(title: string, options: NotificationOptions) {
            shown.push({ title, options });
          }
          close() {}
        },
        { permission },
      ),
    );
    return shown;
  }

  test("a visible page gets neither a notification nor a sound", () => {
    last = null;
    const shown = stubNotifications("granted");
    vi.spyOn(document, "visibilityState", "get").mockReturnValue("visible");
    showDesktopNotification({ title: "t", body: "b", serverUrl: "https://s" });
    expect(shown).toEqual([]);
    expect(last).toBeNull();
  });

  test("a hidden page plays the mention cue and shows the notification tagged by server", () => {
    last = null;
    const shown = stubNotifications("granted");
    vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    showDesktopNotification({ title: "fay", body: "sent you a message", serverUrl: "https://s" });
    expect(shown).toEqual([{ title: "fay", options: { body: "sent you a message", icon: "/icon.png", tag: "mention-https://s" } }]);
    expect(last!.oscillators.map((o) => o.frequency)).toEqual([988, 1319]);
  });

  test("without permission only the sound plays", () => {
    const shown = stubNotifications("default");
    vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    showDesktopNotification({ title: "t", body: "b", serverUrl: "https://s" });
    expect(shown).toEqual([]);
  });
});
