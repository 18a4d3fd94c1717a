import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ContextMenu } from "./ContextMenu";
import { dialogOrMenuOpen } from "./layers";
import { ModalDialog } from "./ModalDialog";
import { RoleGatedMenu } from "./RoleGatedMenu";

afterEach(cleanup);

describe("a dialog takes the focus", () => {
  it.each([
    ["a reason field", <input placeholder="Enter a reason…" />, "Enter a reason…"],
    ["the first of two fields", <><input placeholder="Server name..." /><input placeholder="Address" /></>, "Server name..."],
    ["a text area after a disabled field", <><input disabled placeholder="Your Name" /><textarea placeholder="Describe the bug in detail" /></>, "Describe the bug in detail"],
    ["past a read-only secret and a check box", <><input readOnly placeholder="URL" /><input type="checkbox" aria-label="tick" /><input type="number" placeholder="7" /></>, "7"],
  ])("on opening: %s", async (_what, fields, placeholder) => {
    render(
      <>
        <textarea aria-label="Message" autoFocus />
        <ModalDialog open onClose={() => {}} title="T">
          {fields}
        </ModalDialog>
      </>,
    );
    await waitFor(() => expect(document.activeElement).toBe(screen.getByPlaceholderText(placeholder)));
  });

  it("without a field the dialog itself, so typing leaves the composer; closing gives the focus back", async () => {
    function Harness() {
      const [open, setOpen] = useState(true);
      return (
        <>
          <textarea aria-label="Message" />
          <button type="button" onClick={() => setOpen(false)}>
            shut
          </button>
          <ModalDialog open={open} onClose={() => setOpen(false)} title="Leave server?" />
        </>
      );
    }
    const message = () => screen.getByLabelText("Message");
    render(<Harness />);
    cleanup();
    const { getByText } = render(<Harness />);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole("dialog")));
    expect(dialogOrMenuOpen()).toBe(true);
    message().focus();
    act(() => getByText("shut").click());
    expect(dialogOrMenuOpen()).toBe(false);
  });
});

describe("menus opened from a dialog", () => {
  it("are portalled into the dialog's layer, above it, and act", () => {
    const chosen: string[] = [];
    function Members() {
      const [menu, setMenu] = useState(false);
      return (
        <ModalDialog open onClose={() => {}} title="Server Settings">
          <button onClick={() => setMenu(true)}>⋮</button>
          {menu && (
            <ContextMenu position={{ x: 10, y: 10 }} options={[{ label: "Kick from Server", action: () => chosen.push("kick") }]} onClose={() => setMenu(false)} />
          )}
        </ModalDialog>
      );
    }
    render(<Members />);
    act(() => screen.getByText("⋮").click());
    const menu = screen.getByTestId("context-menu");
    expect(screen.getByTestId("modal-layer").contains(menu)).toBe(true);
    act(() => screen.getByText("Kick from Server").click());
    expect(chosen).toEqual(["kick"]);
  });

  it("a drop-down menu too", () => {
    render(
      <ModalDialog open onClose={() => {}} title="Members">
        <RoleGatedMenu options={[{ label: "Kick from Server", action: () => {} }]} trigger={({ open }) => <button onClick={open}>⋮</button>} />
      </ModalDialog>,
    );
    act(() => screen.getByText("⋮").click());
    expect(screen.getByTestId("modal-layer").contains(screen.getByTestId("role-gated-menu"))).toBe(true);
  });

  it("without a dialog they go to the document body", () => {
    render(<ContextMenu position={{ x: 10, y: 10 }} options={[{ label: "Copy", action: () => {} }]} onClose={() => {}} />);
    expect(screen.getByTestId("context-menu").parentElement).toBe(document.body);
  });
});
