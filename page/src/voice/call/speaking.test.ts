import { describe, expect, it } from "vitest";
import { MutedReminder, SpeakingDetector, remoteLevel } from "./speaking";

describe("SpeakingDetector", () => {
  it("keeps a speaker lit above 0.0006 and turns it off 500 ms after the last loud frame", () => {
    const detector = new SpeakingDetector();
    const at = (t: number, level: number) => detector.update(new Map([["ann", level]]), t);
    expect(at(0, 0.001)).toBeNull();
    expect(at(50, 0.002)).toEqual(new Set(["ann"]));
    expect(at(100, 0.001)).toBeNull();
    expect(at(150, 0.0001)).toBeNull();
    expect(at(599, 0.0001)).toBeNull();
    expect(at(600, 0.0001)).toEqual(new Set());
  });

  it.each([
    [0.002, 0, 0.002],
    [0.001, 3, 0.003],
    [0.001, 0.5, 0.001],
  ])("a level of %d at volume %d is measured as %d", (rms, volume, expected) => {
    expect(remoteLevel(rms, volume)).toBeCloseTo(expected);
  });
});

describe("MutedReminder", () => {
  const run = (reminder: MutedReminder, level: number, from: number, ticks: number) => {
    const due: number[] = [];
    for (let i = 0; i < ticks; i += 1) if (reminder.tick(level, from + i * 50)) due.push(from + i * 50);
    return due;
  };

  it("reminds after half a second of talk, at most every 12 s", () => {
    const reminder = new MutedReminder();
    expect(run(reminder, 0.05, 0, 10)).toEqual([450]);
    expect(run(reminder, 0.05, 500, 260)).toEqual([12_450]);
  });

  it("a pause over 300 ms starts the talk afresh", () => {
    const reminder = new MutedReminder();
    run(reminder, 0.05, 0, 8);
    run(reminder, 0, 400, 7);
    expect(run(reminder, 0.05, 750, 9)).toEqual([]);
  });
});
