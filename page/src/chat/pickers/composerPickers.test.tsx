import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { composerPickerProps } from "./composerPickers";
import { preloadModules } from "../../core/testing/preloadModules";

preloadModules(() => import("./EmojiPicker"), () => import("./GifPicker"));

afterEach(cleanup);

// The picker's code loads on first use; a loaded machine can take a while.
const CODE_LOAD_MS = 5_000;

describe("the composer's picker slots", () => {
  test("presses inside the composer leave the emoji picker open once it has loaded; outside close it", async () => {
    const onPick = vi.fn();
    const onClose = vi.fn();
    const { renderEmojiPicker, shortcodeSuggestions } = composerPickerProps("https://s.example");
    render(
      <div>
        <div data-testid="composer">
          <button type="button">opener</button>
          {renderEmojiPicker({ onPick, onClose, standardOnly: false })}
        </div>
        <div data-testid="elsewhere" />
      </div>,
    );
    const input = await screen.findByPlaceholderText("Search emoji…", {}, { timeout: CODE_LOAD_MS });
    fireEvent.mouseDown(screen.getByText("opener"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.change(input, { target: { value: "thumbs up" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onPick).toHaveBeenCalledWith("👍");
    expect(onClose).toHaveBeenCalledOnce();
    fireEvent.mouseDown(screen.getByTestId("elsewhere"));
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(shortcodeSuggestions("fire_")[0]).toEqual({ shortcode: "fire_alt", emoji: "🔥" });
  });
});
