import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { ModalDialog } from "./ModalDialog";

// The kit's looks are a style sheet; the test document gets it as the page does.
beforeAll(() => {
  const sheet = document.createElement("style");
  sheet.textContent = readFileSync(join(__dirname, "widgets.css"), "utf8");
  document.head.append(sheet);
});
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
    const look = getComputedStyle(layer);
    expect([look.position, look.zIndex, look.justifyContent, look.alignItems]).toEqual([
      "fixed",
      "105002",
      "center",
      "center",
    ]);
    // Portalled out of the caller's tree, straight under the body.
    expect(layer.parentElement?.parentElement).toBe(document.body);
    expect(getComputedStyle(screen.getByTestId("modal-backdrop")).background).toBe("rgba(0, 0, 0, 0.55)");
    const panel = screen.getByRole("dialog");
    const panelLook = getComputedStyle(panel);
    expect([panelLook.width, panelLook.maxWidth, panelLook.boxShadow]).toEqual([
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
