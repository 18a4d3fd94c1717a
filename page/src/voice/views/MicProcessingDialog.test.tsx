import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetMicProfilesForTests } from "../mic/micProfiles";
import { normaliseMicSettings } from "../mic/micSettings";
import { getMicSettings, resetMicSettingsForTests, updateMicSettings } from "../mic/micSettingsStore";
import type { MicPipelineStatus } from "../mic/micPipelineStatus";
import { MicProcessingDialog, statusLine } from "./MicProcessingDialog";

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  resetMicSettingsForTests();
  resetMicProfilesForTests();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const radio = (group: string, name: string) =>
  [...screen.getByRole("radiogroup", { name: group }).querySelectorAll("[role=radio]")].find((b) => b.textContent === name)!;

describe("MicProcessingDialog", () => {
  it("Strong keeps the residual suppression; Off turns suppression and Denoise off", () => {
    updateMicSettings({ residualSuppression: 80 });
    render(<MicProcessingDialog open onClose={() => undefined} />);
    fireEvent.click(radio("Noise reduction", "Strong"));
    expect(getMicSettings()).toMatchObject({ noiseSuppression: true, noiseCancellation: true, residualSuppression: 80 });
    fireEvent.click(radio("Noise reduction", "Off"));
    expect(getMicSettings()).toMatchObject({ noiseSuppression: false, noiseCancellation: false });
  });

  it("shows a gate ratio of 6 as Medium; Reset to defaults keeps Denoise", () => {
    updateMicSettings({ gateRatio: 6, noiseCancellation: true, gateEnabled: true });
    render(<MicProcessingDialog open onClose={() => undefined} />);
    fireEvent.click(screen.getByText(/Advanced settings/));
    expect(localStorage.getItem("lumetta-mic-advanced-open")).toBe("1");
    expect(radio("Gate strength", "Medium 4:1").getAttribute("aria-checked")).toBe("true");
    fireEvent.click(screen.getByText("Reset to defaults"));
    expect(getMicSettings()).toMatchObject({ gateRatio: 4, gateEnabled: false, noiseCancellation: true });
  });

  it("the keyboard noise toggle writes 70 or 0", () => {
    render(<MicProcessingDialog open onClose={() => undefined} />);
    fireEvent.click(screen.getByRole("switch", { name: "Keyboard & mouse noise" }));
    expect(getMicSettings().clickSuppression).toBe(0);
    fireEvent.click(screen.getByRole("switch", { name: "Keyboard & mouse noise" }));
    expect(getMicSettings().clickSuppression).toBe(70);
  });
});

describe("status line", () => {
  const base: MicPipelineStatus = { active: true, denoiseApplied: true, workletError: null, status: null, settings: null, autoDisabledCode: null, dfn3Phase: "idle", dfn3Error: null };
  const on = normaliseMicSettings({ noiseCancellation: true });
  it.each<[string, MicPipelineStatus, boolean, string, string | null]>([
    ["outside a call", base, false, "Denoise: Off", "Join a voice channel to see the live status"],
    ["no chain with Denoise wanted", { ...base, denoiseApplied: false, workletError: "audio-native.wasm: HTTP 404" }, true, "RNNoise failed - using browser noise suppression (fallback)", "Reason: audio-native.wasm: HTTP 404"],
    ["stopped for CPU", { ...base, settings: { ...on, noiseCancellation: false }, autoDisabledCode: 1 }, true, "RNNoise stopped automatically: CPU overuse", "Denoise was switched off. Toggle it again to retry."],
    ["no status yet", { ...base, settings: on }, true, "Denoise: Starting...", null],
  ])("%s", (_name, status, inCall, label, detail) => {
    expect(statusLine(status, on, inCall)).toMatchObject({ label, detail });
  });

  it("in push-to-talk mode the key is chosen by pressing it; Esc keeps the old one", () => {
    updateMicSettings({ inputMode: "pushToTalk" });
    render(<MicProcessingDialog open onClose={() => undefined} />);
    fireEvent.click(screen.getByText(/Advanced settings/));
    const button = screen.getByRole("button", { name: "Push-to-talk key" });
    expect(button.textContent).toBe("Unbound");
    fireEvent.click(button);
    expect(button.textContent).toBe("Press a key…");
    fireEvent.keyDown(window, { key: "Shift", shiftKey: true });
    fireEvent.keyDown(window, { key: "v", shiftKey: true });
    expect(button.textContent).toBe("Shift + V");
    expect(JSON.parse(localStorage.getItem("lumetta-push-to-talk-key")!)).toEqual({ ctrl: false, alt: false, shift: true, key: "v" });
    fireEvent.click(button);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(button.textContent).toBe("Shift + V");
  });
});
