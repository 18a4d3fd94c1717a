import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ContextMenu, ContextMenuArea } from "./ContextMenu";
import { RoleGatedMenu } from "./RoleGatedMenu";

const options = (n: number, action = vi.fn()) =>
  Array.from({ length: n }, (_, i) => ({ label: `Option ${i + 1}`, action }));

beforeEach(() => {
  vi.useFakeTimers();
  Object.assign(window, { innerWidth: 1200, innerHeight: 800 });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function menu() {
  return screen.getByTestId("context-menu");
}

describe("ContextMenu", () => {
  it("stays inside the window near its edges", () => {
    render(<ContextMenu position={{ x: 1150, y: 700 }} options={options(10)} onClose={() => {}} />);
    expect(menu().style.left).toBe("1016px");
    expect(menu().style.top).toBe("422px");
  });

  it("has the menu's look", () => {
    render(<ContextMenu position={{ x: 10, y: 10 }} options={[{ label: "Delete", action: () => {}, destructive: true }]} onClose={() => {}} />);
    const style = menu().style;
    expect([style.position, style.zIndex, style.minWidth, style.borderRadius, style.padding]).toEqual([
      "fixed",
      "10000",
      "180px",
      "8px",
      "4px",
    ]);
    expect(style.background).toBe("var(--color2, #1e1e1e)");
    expect(style.maxHeight).toBe("calc(100vh - 16px)");
    const row = screen.getByRole("menuitem");
    expect([row.style.height, row.style.padding, row.style.fontSize]).toEqual(["36px", "0px 14px", "13px"]);
    expect(row.style.color).toBe("var(--red10, #f44)");
    fireEvent.mouseEnter(row);
    expect(row.style.background).toBe("var(--red4, #3a1010)");
  });

  it("runs the chosen action, then closes", () => {
    const order: string[] = [];
    render(
      <ContextMenu
        position={{ x: 10, y: 10 }}
        options={[{ label: "Copy", action: () => order.push("action") }]}
        onClose={() => order.push("close")}
      />,
    );
    act(() => vi.runAllTimers());
    fireEvent.click(screen.getByText("Copy"));
    expect(order).toEqual(["action", "close"]);
  });

  it("closes on Escape, on another right click, and on a click after the opening one", () => {
    const onClose = vi.fn();
    render(<ContextMenu position={{ x: 10, y: 10 }} options={options(2)} onClose={onClose} />);
    fireEvent.click(document.body);
    expect(onClose).not.toHaveBeenCalled();
    act(() => vi.runAllTimers());
    fireEvent.click(menu());
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(document.body);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
    fireEvent.contextMenu(document.body);
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});

describe("ContextMenuArea", () => {
  it("takes over a right click and opens the menu at the pointer", () => {
    render(
      <ContextMenuArea options={options(2)}>
        <p>Message</p>
      </ContextMenuArea>,
    );
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 40, clientY: 60 });
    act(() => {
      screen.getByText("Message").dispatchEvent(event);
    });
    expect(event.defaultPrevented).toBe(true);
    expect(menu().style.left).toBe("40px");
    expect(menu().style.top).toBe("60px");
    act(() => vi.runAllTimers());
    fireEvent.click(document.body);
    expect(screen.queryByTestId("context-menu")).toBeNull();
  });

  it("closes an open role-gated menu first", () => {
    render(
      <>
        <RoleGatedMenu options={options(2)} trigger={({ toggle }) => <button onClick={toggle}>More</button>} />
        <ContextMenuArea options={options(1)}>
          <p>Message</p>
        </ContextMenuArea>
      </>,
    );
    fireEvent.click(screen.getByText("More"));
    expect(screen.getByTestId("role-gated-menu")).toBeTruthy();
    fireEvent.contextMenu(screen.getByText("Message"));
    act(() => vi.advanceTimersByTime(100));
    expect(screen.queryByTestId("role-gated-menu")).toBeNull();
    expect(menu()).toBeTruthy();
  });
});
