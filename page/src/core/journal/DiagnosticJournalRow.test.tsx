import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HostBridgeObject } from "../hostObject";
import { previousRunSentence } from "./DiagnosticJournalRow";
import { preloadModules, hostBridgeModules } from "../testing/preloadModules";

preloadModules(...hostBridgeModules);

afterEach(() => {
  cleanup();
  delete window.__LUMETTA_HOST__;
});

async function renderRow(invoke: HostBridgeObject["invoke"] | null) {
  if (invoke) {
    window.__LUMETTA_HOST__ = {
      invoke,
      transformCallback: () => 1,
      unregisterCallback: () => undefined,
      metadata: { currentWindow: { label: "main" } },
    };
  }
  vi.resetModules();
  const { DiagnosticJournalRow } = await import("./DiagnosticJournalRow");
  await act(async () => {
    render(<DiagnosticJournalRow />);
  });
}

describe("previousRunSentence", () => {
  const at = new Date(2024, 0, 2, 3, 4, 5).getTime();
  const last = ` Last activity: ${new Date(at).toLocaleString()}.`;
  it.each([
    [null, "No earlier run is recorded yet."],
    [{ endedCleanly: true, lastRecordMs: at }, "The last run closed normally." + last],
    [{ endedCleanly: false, updating: true }, "The last run ended to install an update."],
    [
      { endedCleanly: false, bootRelation: "pc_restarted", lastRecordMs: at },
      "The last run was cut off and the PC has restarted since: a power loss, a crash of the whole PC, or a forced restart." + last,
    ],
    [
      { endedCleanly: false, bootRelation: "same_boot" },
      "The last run was cut off without closing, though the PC had not restarted: the app crashed or was ended, or Windows shut down with it open.",
    ],
    [{ endedCleanly: false, bootRelation: "unknown", lastRecordMs: null }, "The last run was cut off without closing."],
  ])("%j", (previous, sentence) => {
    expect(previousRunSentence(previous)).toBe(sentence);
  });
});

describe("DiagnosticJournalRow", () => {
  it("stays hidden in a browser and when the journal is off", async () => {
    await renderRow(null);
    expect(screen.queryByText("Diagnostic journal")).toBeNull();
    cleanup();
    await renderRow(async () => ({ enabled: false }));
    expect(screen.queryByText("Diagnostic journal")).toBeNull();
  });

  it("tells how the last run ended and shows the opener's error in its place", async () => {
    const invoke = vi.fn(async (command: string) => {
      if (command === "journal_status") return { enabled: true, previous: { endedCleanly: true } };
      throw "spawn xdg-open ENOENT";
    });
    await renderRow(invoke);
    expect(
      await screen.findByText(
        "The last run closed normally. Stored on this PC only; if something goes wrong, send the folder to whoever is helping.",
      ),
    ).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Open folder" }));
    });
    expect(invoke).toHaveBeenCalledWith("journal_open_dir", {});
    expect(await screen.findByText("spawn xdg-open ENOENT")).toBeTruthy();
  });
});
