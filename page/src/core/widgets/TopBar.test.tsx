import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TopBar } from "./TopBar";

afterEach(cleanup);

describe("TopBar", () => {
  it("is a 32-pixel drag region with room for the window buttons", () => {
    render(<TopBar canGoBack canGoForward onGoBack={() => {}} onGoForward={() => {}} />);
    const bar = screen.getByTestId("top-bar");
    expect(bar.style.height).toBe("32px");
    expect(bar.style.paddingRight).toBe("140px");
    expect(bar.style.background).toBe("var(--chrome, var(--color1))");
    expect(bar.hasAttribute("data-lumetta-drag-region")).toBe(true);
    expect(screen.getByText("Lumetta").style.pointerEvents).toBe("none");
  });

  it("dims and disables history buttons that cannot act", () => {
    const onGoBack = vi.fn();
    const onGoForward = vi.fn();
    render(<TopBar canGoBack={false} canGoForward onGoBack={onGoBack} onGoForward={onGoForward} />);
    const back = screen.getByLabelText("Back") as HTMLButtonElement;
    expect(back.disabled).toBe(true);
    expect(back.style.opacity).toBe("0.35");
    fireEvent.click(back);
    fireEvent.click(screen.getByLabelText("Forward"));
    expect(onGoBack).not.toHaveBeenCalled();
    expect(onGoForward).toHaveBeenCalledTimes(1);
  });

  it("opens the shortcut dialog and the bug report", () => {
    const onOpenKeyConfig = vi.fn();
    const onOpenReportBug = vi.fn();
    render(
      <TopBar
        canGoBack
        canGoForward
        onGoBack={() => {}}
        onGoForward={() => {}}
        onOpenKeyConfig={onOpenKeyConfig}
        onOpenReportBug={onOpenReportBug}
      />,
    );
    fireEvent.click(screen.getByLabelText("Keyboard shortcuts"));
    fireEvent.click(screen.getByLabelText("Report a bug"));
    expect(onOpenKeyConfig).toHaveBeenCalledTimes(1);
    expect(onOpenReportBug).toHaveBeenCalledTimes(1);
  });
});
