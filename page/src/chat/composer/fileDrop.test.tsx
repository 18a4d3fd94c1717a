import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { isFileDrag, useBlockStrayFileDrops, useFileDrop } from "./fileDrop";
import { redirectedCharacter } from "./useInputRedirect";
import { isButtonLike, isTextField } from "./textFields";
import { dataEvent, picture } from "./testing/harness";

afterEach(cleanup);

function DropZone({ onFiles, enabled = true }: { onFiles: (files: File[]) => void; enabled?: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  const over = useFileDrop(ref, onFiles, enabled);
  useBlockStrayFileDrops();
  return (
    <div>
      <div ref={ref} data-testid="zone" data-over={over ? "yes" : "no"}>
        <span data-testid="inner">inside</span>
      </div>
      <div data-testid="outside" />
    </div>
  );
}

const files = { types: ["Files"], files: [picture("a.png")] as unknown as FileList };

describe("dropping files", () => {
  it("shows the drop state while files are over the zone, through nested elements, and hands over a drop", () => {
    const onFiles = vi.fn();
    const view = render(<DropZone onFiles={onFiles} />);
    const zone = view.getByTestId("zone");
    fireEvent(zone, dataEvent("dragenter", files));
    fireEvent(view.getByTestId("inner"), dataEvent("dragenter", files));
    fireEvent(zone, dataEvent("dragleave", files));
    expect(zone.dataset.over).toBe("yes");
    const over = dataEvent("dragover", files);
    fireEvent(zone, over);
    expect((over as unknown as { dataTransfer: DataTransfer }).dataTransfer.dropEffect).toBe("copy");
    const drop = dataEvent("drop", files);
    fireEvent(view.getByTestId("inner"), drop);
    expect(drop.defaultPrevented).toBe(true);
    expect(onFiles).toHaveBeenCalledWith([expect.objectContaining({ name: "a.png" })]);
    expect(zone.dataset.over).toBe("no");
  });

  it("ignores drags without files and drags that started in the page", () => {
    const onFiles = vi.fn();
    const view = render(<DropZone onFiles={onFiles} />);
    const zone = view.getByTestId("zone");
    fireEvent(zone, dataEvent("dragenter", { types: ["text/plain"] }));
    expect(zone.dataset.over).toBe("no");
    fireEvent(view.getByTestId("inner"), new Event("dragstart", { bubbles: true }));
    fireEvent(zone, dataEvent("dragenter", files));
    expect(zone.dataset.over).toBe("no");
    act(() => void window.dispatchEvent(new Event("dragend")));
    fireEvent(zone, dataEvent("dragenter", files));
    expect(zone.dataset.over).toBe("yes");
    act(() => void window.dispatchEvent(new Event("dragend")));
    expect(zone.dataset.over).toBe("no");
  });

  it("does nothing while disabled, and stops a stray drop from opening the file", () => {
    const onFiles = vi.fn();
    const view = render(<DropZone onFiles={onFiles} enabled={false} />);
    const zone = view.getByTestId("zone");
    fireEvent(zone, dataEvent("dragenter", files));
    expect(zone.dataset.over).toBe("no");
    const over = dataEvent("dragover", files);
    fireEvent(view.getByTestId("outside"), over);
    expect(over.defaultPrevented).toBe(true);
    expect((over as unknown as { dataTransfer: DataTransfer }).dataTransfer.dropEffect).toBe("none");
    const drop = dataEvent("drop", files);
    fireEvent(zone, drop);
    expect(drop.defaultPrevented).toBe(true);
    expect(onFiles).not.toHaveBeenCalled();
  });

  it.each([
    [["Files"], true],
    [["text/plain", "Files"], true],
    [["text/uri-list"], false],
    [[], false],
    [null, false],
  ])("a drag of %j is a file drag: %s", (types, expected) => {
    expect(isFileDrag(types)).toBe(expected);
  });
});

function element(html: string): Element {
  const holder = document.createElement("div");
  holder.innerHTML = html;
  return holder.firstElementChild!;
}

describe("text fields and buttons", () => {
  it.each([
    ["<textarea></textarea>", true, false],
    ["<select></select>", true, false],
    ["<input>", true, false],
    ['<input type="TEXT">', true, false],
    ['<input type="search">', true, false],
    ['<input type="number">', true, false],
    ['<input type="checkbox">', false, true],
    ['<input type="range">', false, true],
    ['<div contenteditable="true"></div>', true, false],
    ['<div role="menuitem"></div>', true, false],
    ['<div role="grid"></div>', true, false],
    ['<div role="switch"></div>', false, true],
    ["<button></button>", false, true],
    ['<a href="#">x</a>', false, true],
    ["<summary></summary>", false, true],
    ["<div></div>", false, false],
  ])("%s: text field %s, button-like %s", (html, text, button) => {
    const el = element(html);
    expect(isTextField(el)).toBe(text);
    expect(isButtonLike(el)).toBe(button);
  });

  const press = (init: KeyboardEventInit) => new KeyboardEvent("keydown", { cancelable: true, ...init });
  it.each([
    [{ key: "a" }, "<div></div>", "a"],
    [{ key: "a" }, "<button></button>", "a"],
    [{ key: " " }, "<button></button>", null],
    [{ key: " " }, "<div></div>", " "],
    [{ key: "a", ctrlKey: true }, "<div></div>", null],
    [{ key: "a", altKey: true }, "<div></div>", null],
    [{ key: "a", metaKey: true }, "<div></div>", null],
    [{ key: "a", isComposing: true }, "<div></div>", null],
    [{ key: "Enter" }, "<div></div>", null],
    [{ key: "😀" }, "<div></div>", "😀"],
    [{ key: "a" }, "<input>", null],
  ])("%j on %s goes to the composer as %j", (init, html, character) => {
    expect(redirectedCharacter(press(init), element(html))).toBe(character);
  });

  it("leaves a key that something already handled", () => {
    const event = press({ key: "a" });
    event.preventDefault();
    expect(redirectedCharacter(event, null)).toBeNull();
  });
});
