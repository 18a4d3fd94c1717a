import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ModalDialog } from "./ModalDialog";

afterEach(cleanup);

describe("ModalDialog", () => {
  it("draws nothing while closed", () => {
    render(<ModalDialog open={false} onClose={() => {}} title="Leave server?" />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("covers the window with a backdrop and a centred panel", () => {
    render(
      <ModalDialog open onClose={() => {}} title="Leave server?" description="You can join again later." width={600}>
        <p>Body</p>
      </ModalDialog>,
    );
    const layer = screen.getByTestId("modal-layer");
    expect([layer.style.position, layer.style.zIndex, layer.style.justifyContent, layer.style.alignItems]).toEqual([
      "fixed",
      "105002",
      "center",
      "center",
    ]);
    expect(layer.parentElement).toBe(document.body);
    expect(screen.getByTestId("modal-backdrop").style.background).toBe("rgba(0, 0, 0, 0.55)");
    const panel = screen.getByRole("dialog");
    expect([panel.style.width, panel.style.maxWidth, panel.style.boxShadow]).toEqual([
      "600px",
      "90vw",
      "0 8px 32px rgba(0,0,0,0.4)",
    ]);
    expect(screen.getByText("You can join again later.")).toBeTruthy();
    expect(screen.getByText("Body")).toBeTruthy();
  });

  it("is 420 wide by default", () => {
    render(<ModalDialog open onClose={() => {}} title="T" />);
    expect(screen.getByRole("dialog").style.width).toBe("420px");
  });

  it("closes from the backdrop and the close button, never from Escape", () => {
    const onClose = vi.fn();
    render(<ModalDialog open onClose={onClose} title="T" />);
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("modal-backdrop"));
    fireEvent.click(screen.getByLabelText("Close"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("has a Cancel part", () => {
    const onPress = vi.fn();
    render(
      <>
        <ModalDialog.Cancel onPress={onPress} />
        <ModalDialog.Cancel onPress={onPress} label="Not now" />
      </>,
    );
    fireEvent.click(screen.getByText("Cancel"));
    fireEvent.click(screen.getByText("Not now"));
    expect(onPress).toHaveBeenCalledTimes(2);
  });
});
