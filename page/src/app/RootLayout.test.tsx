import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

vi.mock("../identity/IdentityGate", () => ({
  IdentityGate: ({ children }: { children?: React.ReactNode }) => <>{children}</>,
}));
vi.mock("./MainView", () => ({ MainView: () => <div data-testid="main-screen" /> }));

afterEach(() => {
  cleanup();
  localStorage.clear();
  document.documentElement.className = "";
});

async function mountLayout() {
  vi.resetModules();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  const { RootLayout } = await import("./RootLayout");
  const { useAppStore } = await import("../core/store/appStore");
  await act(async () => {
    render(<RootLayout />);
  });
  return useAppStore;
}

describe("RootLayout", () => {
  it("boots without a host: no title bar, the application, root marked mounted", async () => {
    document.documentElement.classList.add("t_unmounted", "t_light");
    await mountLayout();
    expect(screen.queryByTestId("window-title-bar")).toBeNull();
    expect(screen.getByTestId("main-screen")).toBeTruthy();
    expect(document.documentElement.classList.contains("t_unmounted")).toBe(false);
    expect(document.documentElement.classList.contains("t_light")).toBe(true);
  });

  it("applies the cached font on the first frame and follows the store", async () => {
    localStorage.setItem("app-font", "poppins");
    const store = await mountLayout();
    const fontStyle = () => document.getElementById("app-font-override")?.textContent ?? "";
    expect(fontStyle()).toContain('"Twemoji Country Flags", "Poppins"');
    await act(async () => store.getState().setAppFont("outfit"));
    expect(fontStyle()).toContain('"Twemoji Country Flags", "Outfit"');
  });
});
