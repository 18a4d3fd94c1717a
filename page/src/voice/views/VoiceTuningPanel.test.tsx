import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getMicSettings, resetMicSettingsForTests, updateMicSettings } from "../mic/micSettingsStore";
import { VoiceTuningPanel } from "./VoiceTuningPanel";

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  resetMicSettingsForTests();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("VoiceTuningPanel", () => {
  it("Reset all puts sliders and toggles back and Denoise through the call", () => {
    updateMicSettings({ gateEnabled: true, gateThreshold: -20, automaticGainControlConfig: { maxGainDb: 10 }, inputMode: "pushToTalk" });
    const setDenoise = vi.fn();
    render(<VoiceTuningPanel denoiseOn setDenoise={setDenoise} onClose={() => undefined} />);
    fireEvent.click(screen.getByText("Reset all"));
    expect(getMicSettings()).toMatchObject({ gateEnabled: false, gateThreshold: -45, inputMode: "pushToTalk" });
    expect(getMicSettings().automaticGainControlConfig).toMatchObject({ maxGainDb: 50, initialGainDb: 15 });
    expect(setDenoise).toHaveBeenCalledWith(false);
  });

  it("shows the notes of sliders without effect and closes on Escape", () => {
    updateMicSettings({ inputMode: "pushToTalk", vadAutoThreshold: 4 });
    const onClose = vi.fn();
    render(<VoiceTuningPanel denoiseOn={false} setDenoise={() => undefined} onClose={onClose} />);
    expect(screen.getAllByText("Turn the Noise gate on to use this.")).toHaveLength(3);
    expect(screen.getByText("Turn Denoise on to use this.")).toBeTruthy();
    expect(screen.getAllByText("Sending is push-to-talk; this applies in Voice activity mode.")).toHaveLength(3);
    expect(screen.getByText("Turn Automatic sensitivity on to use this.")).toBeTruthy();
    expect(screen.getByText("Join a voice channel to see the live In / Sent meter.")).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
  });

  it("a slider's Reset writes its default at once", () => {
    updateMicSettings({ clickSuppression: 20 }, "immediate");
    render(<VoiceTuningPanel denoiseOn={false} setDenoise={() => undefined} onClose={() => undefined} />);
    fireEvent.click(screen.getByLabelText("Reset Click & keystroke suppression to default"));
    expect(JSON.parse(localStorage.getItem("lumetta-mic-processing-settings")!).clickSuppression).toBe(70);
  });
});
