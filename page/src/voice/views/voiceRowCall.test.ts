import { afterEach, describe, expect, it } from "vitest";
import { useVoiceRoomState } from "../call/voiceStores";
import { callMarks, voiceRowCall } from "./voiceRowCall";

const stream = {} as MediaStream;

afterEach(() => useVoiceRoomState.getState().setRoom(null));

describe("voice row marks", () => {
  it("gives a screen publisher's share to its person and adds the user's own share and camera", () => {
    const marks = callMarks({
      me: "Me",
      speakers: new Set(["ann"]),
      shares: new Map([["bob#screen", stream], ["cy", stream]]),
      cameras: new Map([["ann", stream]]),
      localShare: true,
      localCamera: true,
    });
    expect([...marks.sharing].sort()).toEqual(["Me", "bob", "cy"]);
    expect([...marks.camera].sort()).toEqual(["Me", "ann"]);
    expect([...marks.speaking]).toEqual(["ann"]);
  });

  it("without a call identity the own streams mark nobody", () => {
    const marks = callMarks({ me: null, speakers: new Set(), shares: new Map(), cameras: new Map(), localShare: true, localCamera: true });
    expect(marks.sharing.size + marks.camera.size).toBe(0);
  });

  it("watching focuses the person's share under either identity, and nothing for one without a share", () => {
    const room = useVoiceRoomState.getState();
    room.setRemoteScreenShare("bob#screen", stream);
    room.setRemoteScreenShare("cy", stream);
    voiceRowCall.watch("bob");
    expect(useVoiceRoomState.getState().focusedShareIdentity).toBe("bob#screen");
    voiceRowCall.watch("cy");
    expect(useVoiceRoomState.getState().focusedShareIdentity).toBe("cy");
    voiceRowCall.watch("dan");
    expect(useVoiceRoomState.getState().focusedShareIdentity).toBe("cy");
  });
});
