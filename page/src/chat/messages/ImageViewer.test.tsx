import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { DialogLayer } from "../../core/widgets/DialogLayer";
import { clampZoom, ImageViewer, saveFileName, serverPicturePath, shownAddress, wheelZoom } from "./ImageViewer";

afterEach(cleanup);

const SERVER = "https://chat.example";
const AT = new Date(2025, 0, 2, 3, 4, 5);

describe("picture viewer", () => {
  test.each([
    ["https://x.org/a/cat%20pic.PNG", "image/png", "cat_pic.PNG"],
    ["https://x.org/a/../../etc/passwd.png", "image/png", "passwd.png"],
    [`https://x.org/${"n".repeat(100)}.jpg`, "image/jpeg", `${"n".repeat(76)}.jpg`],
    ["https://x.org/picture", "image/webp", "lumetta-image-20250102-030405.webp"],
    ["https://x.org/picture.svg", "image/svg+xml", "lumetta-image-20250102-030405.png"],
    ["blob:https://x.org/1234", "image/gif", "lumetta-image-20250102-030405.gif"],
  ])("saves %s as %s", (address, type, expected) => {
    expect(saveFileName(address, type, AT)).toBe(expected);
  });

  test("zoom stays between 25 % and 800 %; Ctrl and the wheel multiply", () => {
    expect(clampZoom(0.1)).toBe(0.25);
    expect(clampZoom(9)).toBe(8);
    expect(wheelZoom(1, -100)).toBeCloseTo(1.12);
    expect(wheelZoom(8, -100)).toBe(8);
  });

  test("only pictures stored right under the server's uploads can go to a canvas", () => {
    expect(serverPicturePath(SERVER, `${SERVER}/uploads/media/a.png`)).toBe("/uploads/media/a.png");
    expect(serverPicturePath(SERVER, `${SERVER}/uploads/media/x/a.png`)).toBeNull();
    expect(serverPicturePath(SERVER, "https://chat.example.evil.org/uploads/media/a.png")).toBeNull();
  });

  test("GIFs, blob and data addresses are shown directly, others through the proxy", () => {
    expect(shownAddress(SERVER, "https://gifs.example/a.gif")).toBe("https://gifs.example/a.gif");
    expect(shownAddress(SERVER, "data:image/png;base64,AAAA")).toBe("data:image/png;base64,AAAA");
    expect(shownAddress(SERVER, "https://x.org/a.png")).toBe(`${SERVER}/proxy-image?url=${encodeURIComponent("https://x.org/a.png")}`);
  });
});

// A picture in a row opens the viewer, as the message view does.
function Opener(props: { onClose(): void; canvases?: boolean }) {
  const [open, setOpen] = useState(false);
  const close = () => {
    props.onClose();
    setOpen(false);
  };
  return (
    <>
      <button onClick={() => setOpen(true)}>picture</button>
      {open && (
        <ImageViewer
          serverUrl={SERVER}
          address={`${SERVER}/uploads/media/a.png`}
          onClose={close}
          canvases={props.canvases ? [{ id: "c1", name: "Board" }] : []}
          pinToCanvas={async () => null}
        />
      )}
    </>
  );
}

const escape = () => fireEvent.keyDown(document.activeElement ?? document, { key: "Escape" });

describe("picture viewer as a layer", () => {
  test("takes the focus, closes on Escape and gives the focus back to the picture", async () => {
    const onClose = vi.fn();
    render(<Opener onClose={onClose} />);
    const opener = screen.getByText("picture");
    opener.focus();
    act(() => opener.click());
    const viewer = screen.getByRole("dialog", { name: "Picture" });
    await vi.waitFor(() => expect(viewer.contains(document.activeElement)).toBe(true));
    act(() => void escape());
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog", { name: "Picture" })).toBeNull();
    await vi.waitFor(() => expect(document.activeElement).toBe(opener));
  });

  test("Escape closes the canvas menu first, then the viewer", () => {
    const onClose = vi.fn();
    render(<Opener onClose={onClose} canvases />);
    act(() => screen.getByText("picture").click());
    act(() => screen.getByText("Add to canvas").click());
    expect(screen.getByRole("menu")).toBeTruthy();
    act(() => void escape());
    expect(screen.queryByRole("menu")).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    act(() => void escape());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  test("over another dialog, Escape closes only the viewer", () => {
    const onClose = vi.fn();
    const onDialogClose = vi.fn();
    render(
      <DialogLayer onDismiss={onDialogClose} escapeCloses zIndex={105000} className="beneath" backdropClassName="beneath-backdrop">
        <Opener onClose={onClose} />
      </DialogLayer>,
    );
    act(() => screen.getByText("picture").click());
    act(() => void escape());
    expect([onClose.mock.calls.length, onDialogClose.mock.calls.length]).toEqual([1, 0]);
  });
});
