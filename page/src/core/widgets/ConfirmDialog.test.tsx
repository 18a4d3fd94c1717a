import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "./ConfirmDialog";
import { ErrorLine, SavedLine } from "./ErrorLine";

afterEach(cleanup);

function ask(props: Partial<Parameters<typeof ConfirmDialog>[0]> = {}) {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  render(<ConfirmDialog open title="Delete “Games”?" text="Channels can be restored." confirmLabel="Delete Group" busyLabel="Deleting…" onConfirm={onConfirm} onCancel={onCancel} {...props} />);
  return { onConfirm, onCancel };
}

describe("ConfirmDialog", () => {
  it("asks, and answers with the button pressed", () => {
    const { onConfirm, onCancel } = ask();
    const dialog = screen.getByRole("dialog", { name: "Delete “Games”?" });
    expect(dialog.textContent).toContain("Channels can be restored.");
    fireEvent.click(screen.getByRole("button", { name: "Delete Group" }));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect([onConfirm.mock.calls.length, onCancel.mock.calls.length]).toEqual([1, 1]);
  });

  it("while busy shows the busy label and neither button nor Escape acts", () => {
    const { onConfirm, onCancel } = ask({ busy: true });
    const confirm = screen.getByRole("button", { name: "Deleting…" }) as HTMLButtonElement;
    const cancel = screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement;
    expect([confirm.disabled, cancel.disabled]).toEqual([true, true]);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect([onConfirm.mock.calls.length, onCancel.mock.calls.length]).toEqual([0, 0]);
  });

  it.each([
    [undefined, "button-danger"],
    [true, "button-danger"],
    [false, "button-primary"],
  ])("danger %s gives the confirming button %s", (danger, tone) => {
    ask({ danger });
    expect(screen.getByRole("button", { name: "Delete Group" }).classList.contains(tone)).toBe(true);
  });
});

describe("ErrorLine and SavedLine", () => {
  it.each([null, undefined, ""])("say nothing for %j", (text) => {
    const { container } = render(
      <>
        <ErrorLine text={text} />
        <SavedLine text={text} />
      </>,
    );
    expect(container.childElementCount).toBe(0);
  });

  it("an error is announced; a saved line is not", () => {
    render(
      <>
        <ErrorLine text="Failed to kick member" testId="error" />
        <SavedLine text="Saved." testId="saved" />
      </>,
    );
    expect(screen.getByRole("alert").textContent).toBe("Failed to kick member");
    expect(screen.getByTestId("saved").getAttribute("role")).toBeNull();
  });
});
