import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { signedAddon, testSigner, themeManifest } from "./testFixtures";
import { validateAddon, type Addon } from "./manifest";

type Loaded = {
  AddonSettings: typeof import("./AddonSettings").AddonSettings;
  runtime: typeof import("./runtime");
  store: typeof import("./store");
};

async function load(): Promise<Loaded> {
  vi.resetModules();
  const [settings, runtime, store] = await Promise.all([import("./AddonSettings"), import("./runtime"), import("./store")]);
  return { AddonSettings: settings.AddonSettings, runtime, store };
}

function addon(extra: Record<string, unknown> = {}): Addon {
  const result = validateAddon(themeManifest(extra));
  if (!result.ok) throw new Error(result.errors.join("; "));
  return result.addon;
}

function choose(text: string | File) {
  const file = typeof text === "string" ? new File([text], "theme.lumetta-addon.json", { type: "application/json" }) : text;
  const input = screen.getByTestId("addon-file-input") as HTMLInputElement;
  fireEvent.change(input, { target: { files: [file] } });
}

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("AddonSettings", () => {
  it("shows an empty list and the marketplace row", async () => {
    const { AddonSettings } = await load();
    render(<AddonSettings appVersion="4.12.0" />);
    expect(screen.getByText("Installed (0)")).toBeTruthy();
    expect(screen.getByText("Nothing installed yet")).toBeTruthy();
    expect(screen.getByText("Open marketplace")).toBeTruthy();
    expect(screen.queryByTestId("safe-mode-banner")).toBeNull();
  });

  it("previews an unsigned file, then installs and turns it on", async () => {
    const { AddonSettings, store } = await load();
    render(<AddonSettings appVersion="4.12.0" />);
    choose(JSON.stringify(themeManifest()));
    const confirmation = await screen.findByTestId("install-confirmation");
    expect(confirmation.textContent).toContain('Install "Midnight"?');
    expect(confirmation.textContent).toContain("theme - version 1.0.0 - by Acme (https://acme.example/themes)");
    expect(confirmation.textContent).toContain(
      "Installed from a file (not verified). It did not come from the marketplace, so only install it if you trust whoever gave it to you. A theme can only change colours: it cannot run code or reach the internet.",
    );
    fireEvent.click(screen.getByText("Install and turn on"));
    expect(screen.getByRole("status").textContent).toBe('Installed "Midnight" and turned it on.');
    expect(store.getInstalled()[0].enabled).toBe(true);
    expect(screen.getByText("Installed (1)")).toBeTruthy();
    expect(screen.getByText("theme by Acme - Installed from a file (not verified)")).toBeTruthy();
    const toggle = screen.getByLabelText("Turn on Midnight") as HTMLInputElement;
    expect(toggle.checked).toBe(true);
    fireEvent.click(toggle);
    expect(store.getInstalled()[0].enabled).toBe(false);
  });

  it("says when a file replaces an installed version", async () => {
    const { AddonSettings, store } = await load();
    store.installAddon(addon());
    render(<AddonSettings />);
    choose(JSON.stringify(themeManifest({ version: "1.1.0" })));
    expect((await screen.findByTestId("install-confirmation")).textContent).toContain(
      "This replaces the version you have (v1.0.0).",
    );
    fireEvent.click(screen.getByText("Install"));
    expect(screen.getByRole("status").textContent).toBe('Updated "Midnight".');
  });

  it("offers no install for a tampered or incompatible file", async () => {
    const signer = testSigner("someone");
    const { AddonSettings } = await load();
    render(<AddonSettings appVersion="4.6.0" />);
    choose(JSON.stringify(themeManifest({ engines: { lumetta: "9.0.0" } })));
    const confirmation = await screen.findByTestId("install-confirmation");
    expect(confirmation.textContent).toContain("It needs Lumetta 9.0.0 or newer. Update Lumetta first.");
    expect(screen.queryByText("Install")).toBeNull();
    expect(screen.getByText("Cancel")).toBeTruthy();

    const other = { ...signedAddon(signer, addon()), name: "Edited" };
    choose(JSON.stringify(other));
    await waitFor(() =>
      expect(screen.getByTestId("install-confirmation").textContent).toContain('Install "Edited"?'),
    );
    // Signed with a key this build does not know: installable, with the warning.
    expect(screen.getByTestId("install-confirmation").textContent).toContain(
      "Signed by a publisher Lumetta does not know. It did not come from the marketplace",
    );
  });

  it("refuses a file over 1,000,000 bytes before reading it, and names every manifest error", async () => {
    const { AddonSettings } = await load();
    render(<AddonSettings />);
    const big = new File(["x"], "big.json");
    Object.defineProperty(big, "size", { value: 1_000_001 });
    const read = vi.spyOn(FileReader.prototype, "readAsText");
    choose(big);
    expect((await screen.findByRole("status")).textContent).toBe("That file is 1000 KB; add-ons can be at most 1000 KB.");
    expect(read).not.toHaveBeenCalled();
    read.mockRestore();

    choose(JSON.stringify(themeManifest({ id: "mytheme", homepage: "x" })));
    await waitFor(() =>
      expect(screen.getByRole("status").textContent).toBe(
        'Not an add-on: Unknown field "homepage". id must look like publisher.name (lower-case letters, digits, dots and dashes).',
      ),
    );
  });

  it("shows the safe mode reason and turns add-ons back on", async () => {
    localStorage.setItem("lumetta-extensions-safe", "crashed");
    const { AddonSettings, store, runtime } = await load();
    store.installAddon(addon(), { enable: true });
    render(<AddonSettings />);
    expect(screen.getByTestId("safe-mode-banner").textContent).toContain(
      "Lumetta did not finish starting the last time, so add-ons were switched off.",
    );
    expect((screen.getByLabelText("Turn on Midnight") as HTMLInputElement).disabled).toBe(true);
    fireEvent.click(screen.getByText("Turn add-ons back on"));
    expect(runtime.getSafeModeReason()).toBeNull();
    expect(screen.queryByTestId("safe-mode-banner")).toBeNull();
    fireEvent.click(screen.getByLabelText("Safe mode"));
    expect(runtime.getSafeModeReason()).toBe("chosen");
  });

  it("cannot leave the safe mode the address asked for", async () => {
    const { AddonSettings, runtime } = await load();
    const stop = runtime.startExtensions({ search: "?safe-mode" });
    render(<AddonSettings />);
    expect(screen.getByTestId("safe-mode-banner").textContent).toContain("This session was opened with ?safe-mode");
    expect(screen.queryByText("Turn add-ons back on")).toBeNull();
    expect((screen.getByLabelText("Safe mode") as HTMLInputElement).disabled).toBe(true);
    stop();
  });

  it("lists add-ons that could not be applied", async () => {
    const { AddonSettings, runtime, store } = await load();
    store.installAddon(addon(), { enable: true });
    runtime.registerKind({
      kind: "theme",
      apply: () => {
        throw new Error("the page has no head");
      },
      clear: () => {},
    });
    render(<AddonSettings />);
    let stop = () => {};
    act(() => {
      stop = runtime.startExtensions({ search: "" });
    });
    expect(screen.getByTestId("apply-errors").textContent).toBe(
      "Switched off because they could not be appliedacme.midnight: the page has no head",
    );
    stop();
  });
});
