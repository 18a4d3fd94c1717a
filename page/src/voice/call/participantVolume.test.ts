import { beforeEach, describe, expect, it } from "vitest";
import { parseVolumes, participantVolume, reloadVolumesForTests, setParticipantVolume, subscribeVolumes } from "./participantVolume";

describe("participant volumes", () => {
  beforeEach(() => {
    localStorage.clear();
    reloadVolumesForTests();
  });

  it.each([
    ['{"ann":7}', "ann", 5],
    ['{"ann":"loud"}', "ann", undefined],
    ['{"ann":-1}', "ann", 0],
    ['{"ann":1}', "ann", undefined],
    ["[1]", "0", undefined],
    ["{bad", "ann", undefined],
  ])("%s reads %s as %j", (text, identity, expected) => {
    expect(parseVolumes(text).get(identity)).toBe(expected);
  });

  it("stores 1 by removing the entry and notifies", () => {
    let calls = 0;
    subscribeVolumes(() => (calls += 1));
    setParticipantVolume("ann", 2.5);
    expect(JSON.parse(localStorage.getItem("lumetta-participant-volumes")!)).toEqual({ ann: 2.5 });
    setParticipantVolume("ann", 1);
    expect(localStorage.getItem("lumetta-participant-volumes")).toBe("{}");
    expect(participantVolume("ann")).toBe(1);
    setParticipantVolume("bob", Number.NaN);
    expect(participantVolume("bob")).toBe(1);
    expect(calls).toBe(3);
  });
});
