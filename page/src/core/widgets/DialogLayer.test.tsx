import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DialogLayer, panelProps } from "./DialogLayer";
import { ModalDialog } from "./ModalDialog";
import { Sheet } from "./Sheet";

afterEach(cleanup);

// A dialog that Escape closes (as the settings are), with a question opened from inside it.
function Settings(props: { onClose(): void }) {
  const [asking, setAsking] = useState(false);
  return (
    <DialogLayer onDismiss={props.onClose} escapeCloses zIndex={105000} className="outer" testId="outer" backdropClassName="outer-backdrop">
      <div {...panelProps} role="dialog" aria-label="Settings">
        <button onClick={() => setAsking(true)}>Delete</button>
        <ModalDialog open={asking} onClose={() => setAsking(false)} title="Delete it?" />
      </div>
    </DialogLayer>
  );
}

describe("dialogs opened from a dialog", () => {
  it("Escape leaves the parent open while the child is, and closes it afterwards", () => {
    const onClose = vi.fn();
    render(<Settings onClose={onClose} />);
    act(() => screen.getByText("Delete").click());
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByText("Delete it?")).toBeTruthy();
    act(() => screen.getByLabelText("Close").click());
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("a child stacks above its parent, even one of a lower kind", () => {
    render(
      <ModalDialog open onClose={() => {}} title="Outer">
        <Sheet open title="Inner" onDismiss={() => {}}>
          <p>sheet</p>
        </Sheet>
      </ModalDialog>,
    );
    const outer = Number(screen.getByTestId("modal-layer").style.zIndex);
    const inner = Number(screen.getByTestId("sheet-backdrop").parentElement!.style.zIndex);
    expect(outer).toBe(105002);
    expect(inner).toBeGreaterThan(outer);
  });

  it("the backdrop dismisses only its own dialog", () => {
    const outer = vi.fn();
    const inner = vi.fn();
    render(
      <ModalDialog open onClose={outer} title="Outer">
        <ModalDialog open onClose={inner} title="Inner" />
      </ModalDialog>,
    );
    const backdrops = screen.getAllByTestId("modal-backdrop");
    fireEvent.click(backdrops[backdrops.length - 1]);
    expect([outer.mock.calls.length, inner.mock.calls.length]).toEqual([0, 1]);
  });
});
