import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { participantVolume, reloadVolumesForTests } from "../call/participantVolume";
import { useIdentityStore } from "../../identity";
import { ParticipantVolume, SELF_VOLUME_TEXT, VoiceMenuVolume } from "./ParticipantVolume";

beforeEach(() => {
  localStorage.clear();
  reloadVolumesForTests();
});
afterEach(cleanup);

describe("ParticipantVolume", () => {
  it("shows the percentage, the note at 0 and resets to 1", () => {
    render(<ParticipantVolume identity="ann" isSelf={false} />);
    expect(screen.getByText("100%")).toBeTruthy();
    expect(screen.getByText("Only affects your device")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Volume"), { target: { value: "0" } });
    expect(screen.getByText("Muted for you")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Volume"), { target: { value: "2.5" } });
    expect(screen.getByText("250%")).toBeTruthy();
    fireEvent.click(screen.getByText("Reset"));
    expect(participantVolume("ann")).toBe(1);
  });

  it("explains that the user's own volume is the microphone's", () => {
    render(<ParticipantVolume identity="me" isSelf />);
    expect(screen.getByText(SELF_VOLUME_TEXT)).toBeTruthy();
    expect(screen.queryByLabelText("Volume")).toBeNull();
  });

  it("in the user menu, keeps the level per person and knows the user by key", () => {
    useIdentityStore.setState({ identity: { publicKey: "my-key" } as never });
    const { unmount } = render(<VoiceMenuVolume identity="ann" publicKey="ann-key" />);
    fireEvent.change(screen.getByLabelText("Volume"), { target: { value: "0.5" } });
    unmount();
    render(<VoiceMenuVolume identity="bob" publicKey="bob-key" />);
    expect(screen.getByText("100%")).toBeTruthy();
    cleanup();
    render(<VoiceMenuVolume identity="ann" publicKey="ann-key" />);
    expect(screen.getByText("50%")).toBeTruthy();
    expect(participantVolume("ann")).toBe(0.5);
    cleanup();
    render(<VoiceMenuVolume identity="Me" publicKey="my-key" />);
    expect(screen.getByText(SELF_VOLUME_TEXT)).toBeTruthy();
  });
});
