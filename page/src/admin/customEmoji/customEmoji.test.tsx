import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useAppStore } from "../../core/store/appStore";
import { installFakeApi, type FakeApi } from "../logBrowser/testing/fakeApi";
import { initialSquare, moveSquare, naturalSquare, resizeSquare, shownSize } from "./cropMath";
import { EmojiManager } from "./EmojiManager";
import { refreshEmojis, sanitizeEmojiName } from "./emojisApi";

const S = "https://emoji.example";
let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
  URL.createObjectURL ??= () => "blob:picture";
  URL.revokeObjectURL ??= () => {};
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("names and crops", () => {
  test.each([
    ["Pog Champ!", "pogchamp"],
    ["snake_case_9", "snake_case_9"],
    ["émoji-ü", "moji"],
  ])("%s becomes %s", (typed, kept) => expect(sanitizeEmojiName(typed)).toBe(kept));

  test("the picture fits 300 wide and 260 high, never enlarged, and the square starts centred", () => {
    expect(shownSize({ width: 600, height: 300 })).toEqual({ width: 300, height: 150 });
    expect(shownSize({ width: 100, height: 1000 })).toEqual({ width: 26, height: 260 });
    expect(shownSize({ width: 50, height: 40 })).toEqual({ width: 50, height: 40 });
    expect(initialSquare({ width: 300, height: 151 })).toEqual({ x: 75, y: 0, side: 151 });
  });

  test("the square stays inside the picture and at least 20 points", () => {
    const shown = { width: 300, height: 150 };
    const square = { x: 75, y: 0, side: 150 };
    expect(moveSquare(square, 500, 40, shown)).toEqual({ x: 150, y: 0, side: 150 });
    expect(moveSquare(square, -500, 0, shown)).toEqual({ x: 0, y: 0, side: 150 });
    expect(resizeSquare(square, -300, -10, shown)).toEqual({ ...square, side: 140 });
    expect(resizeSquare(square, -300, -200, shown)).toEqual({ ...square, side: 20 });
    expect(resizeSquare({ x: 0, y: 0, side: 50 }, 500, 0, shown)).toEqual({ x: 0, y: 0, side: 150 });
    expect(naturalSquare({ x: 10, y: 5, side: 20 }, { width: 100, height: 50 }, { width: 200, height: 200 })).toEqual({ x: 20, y: 20, width: 40, height: 80 });
  });
});

describe("emoji list", () => {
  test("an up-to-date answer changes nothing; a newer version replaces the list", async () => {
    useAppStore.getState().setCustomEmojis(S, 3, [{ id: "e1", name: "old", url: "/e/1.webp" }]);
    api.on("GET /emojis?v=3", { body: { upToDate: true } });
    await refreshEmojis(S);
    expect(useAppStore.getState().customEmojis[S].list[0].name).toBe("old");
    api.on("GET /emojis?v=3", { body: { upToDate: false, version: 4, emojis: [{ id: "e2", name: "new", url: "/e/2.webp" }] } });
    await refreshEmojis(S);
    expect(useAppStore.getState().customEmojis[S]).toEqual({ version: 4, list: [{ id: "e2", name: "new", url: "/e/2.webp" }] });
  });

  test("the manager lists, deletes and refreshes, turns typed names into emoji names and closes on Escape", async () => {
    useAppStore.getState().setCustomEmojis(S, 4, [{ id: "e2", name: "new", url: "/e/2.webp" }]);
    api.on("GET /emojis?v=4", { body: { upToDate: true } });
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(<EmojiManager serverUrl={S} onClose={onClose} />);
    expect(screen.getByText("Existing emojis (1)")).toBeTruthy();
    expect(screen.getByText(":new:")).toBeTruthy();
    expect(document.querySelector("td img")?.getAttribute("src")).toBe(`${S}/e/2.webp`);
    api.on("DELETE /emojis/e2", { body: { ok: true } });
    api.on("GET /emojis?v=4", { body: { version: 5, emojis: [] } });
    await user.click(screen.getByLabelText("Delete emoji"));
    expect(await screen.findByText("No custom emojis yet.")).toBeTruthy();
    await user.type(screen.getByPlaceholderText("e.g. pogchamp"), "Pog Champ!");
    expect((screen.getByPlaceholderText("e.g. pogchamp") as HTMLInputElement).value).toBe("pogchamp");
    expect(screen.getByText("Drop an image here, or click to browse")).toBeTruthy();
    fireEvent.drop(screen.getByTestId("emoji-drop"), { dataTransfer: { files: [new File(["x"], "a.txt", { type: "text/plain" })] } });
    expect(screen.queryByTestId("emoji-cropper")).toBeNull();
    fireEvent.drop(screen.getByTestId("emoji-drop"), { dataTransfer: { files: [new File(["x"], "a.png", { type: "image/png" })] } });
    expect(screen.getByTestId("emoji-cropper")).toBeTruthy();
    await user.click(screen.getByText("Cancel"));
    expect(screen.getByTestId("emoji-drop")).toBeTruthy();
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalled();
  });
});
