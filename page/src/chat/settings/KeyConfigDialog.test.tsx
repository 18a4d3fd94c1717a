import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { defaultKeyBindings, KEY_ACTION_LABELS } from "../../core/keyBindings";
import { useAppStore } from "../../core/store/appStore";
import { KeyConfigDialog } from "./KeyConfigDialog";

const rowOf = (label: string) => screen.getByText(label).parentElement!.parentElement as HTMLElement;

beforeEach(() => useAppStore.getState().setKeyBindings(defaultKeyBindings()));
afterEach(cleanup);

describe("KeyConfigDialog", () => {
  test("a new press is stored and shown", () => {
    render(<KeyConfigDialog open onClose={() => {}} />);
    const row = rowOf(KEY_ACTION_LABELS["search:toggle"]);
    fireEvent.click(within(row).getByRole("button", { name: "Change" }));
    expect(within(row).getByText("Press keys… (Esc to cancel)")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Shift", shiftKey: true });
    fireEvent.keyDown(window, { key: "j", ctrlKey: true });
    expect(within(row).getByText("Ctrl + J")).toBeTruthy();
    expect(useAppStore.getState().keyBindings["search:toggle"]).toEqual({ ctrl: true, alt: false, shift: false, key: "j" });
  });

  test("taking another action's keys asks first; Overwrite leaves the other unbound", () => {
    render(<KeyConfigDialog open onClose={() => {}} />);
    fireEvent.click(within(rowOf("Search Messages")).getByRole("button", { name: "Change" }));
    fireEvent.keyDown(window, { key: "m", ctrlKey: true, shiftKey: true });
    expect(screen.getByRole("alert").querySelector("span")!.textContent).toBe('Ctrl + Shift + M is already used by "Mute / Unmute". Overwrite it?');
    fireEvent.click(screen.getByRole("button", { name: "Overwrite" }));
    const bindings = useAppStore.getState().keyBindings;
    expect(bindings["voice:toggleMute"]).toBeNull();
    expect(bindings["search:toggle"]?.key).toBe("m");
    expect(within(rowOf("Mute / Unmute")).getByText("Unbound")).toBeTruthy();
  });

  test("Escape cancels the capture and changes nothing", () => {
    render(<KeyConfigDialog open onClose={() => {}} />);
    fireEvent.click(within(rowOf("Next Channel")).getByRole("button", { name: "Change" }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(useAppStore.getState().keyBindings).toEqual(defaultKeyBindings());
    expect(screen.queryByText("Press keys… (Esc to cancel)")).toBeNull();
  });

  test.each([
    ["a file that is not JSON", "{oops", "That file is not valid JSON."],
    ["JSON that is not a bindings object", '["a"]', "That file is not a valid controls.json."],
  ])("importing %s shows its error", async (_name, text, error) => {
    render(<KeyConfigDialog open onClose={() => {}} />);
    const file = new File([text], "controls.json", { type: "application/json" });
    fireEvent.change(screen.getByTestId("controls-import"), { target: { files: [file] } });
    expect(await screen.findByText(error)).toBeTruthy();
    expect(useAppStore.getState().keyBindings).toEqual(defaultKeyBindings());
  });

  test("Reset All restores the defaults", async () => {
    useAppStore.getState().setKeyBindings({ ...defaultKeyBindings(), "channel:next": null });
    render(<KeyConfigDialog open onClose={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Reset All" }));
    await waitFor(() => expect(useAppStore.getState().keyBindings).toEqual(defaultKeyBindings()));
  });
});
