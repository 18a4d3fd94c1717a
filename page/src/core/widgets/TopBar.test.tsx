import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { TopBar } from "./TopBar";

// The bar's looks are a style sheet; the test document gets it as the page does.
beforeAll(() => {
  const sheet = document.createElement("style");
  sheet.textContent = readFileSync(join(__dirname, "topBar.css"), "utf8");
  document.head.append(sheet);
});

afterEach(cleanup);

describe("TopBar", () => {
  it("is a 32-pixel drag region with room for the window buttons", () => {
    render(<TopBar canGoBack canGoForward onGoBack={() => {}} onGoForward={() => {}} />);
    const bar = screen.getByTestId("top-bar");
    const look = getComputedStyle(bar);
    expect(look.height).toBe("32px");
    expect(look.paddingRight).toBe("140px");
    expect(look.background).toBe("var(--chrome, var(--color1))");
    expect(bar.hasAttribute("data-lumetta-drag-region")).toBe(true);
    expect(getComputedStyle(screen.getByText("Lumetta")).pointerEvents).toBe("none");
  });

  it("dims and disables history buttons that cannot act", () => {
    const onGoBack = vi.fn();
    const onGoForward = vi.fn();
    render(<TopBar canGoBack={false} canGoForward onGoBack={onGoBack} onGoForward={onGoForward} />);
    const back = screen.getByLabelText("Back") as HTMLButtonElement;
    expect(back.disabled).toBe(true);
    expect(getComputedStyle(back).opacity).toBe("0.35");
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
