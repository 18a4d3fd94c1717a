import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  cleanup();
  delete window.__LUMETTA_JOURNAL_TEST__;
});

describe("JournalBootstrap", () => {
  it("installs nothing without a sink", async () => {
    vi.resetModules();
    const warn = console.warn;
    const { JournalBootstrap } = await import("./JournalBootstrap");
    render(<JournalBootstrap />);
    expect(console.warn).toBe(warn);
  });

  it("installs the hooks once however often it mounts", async () => {
    const collected: { ev: string }[] = [];
    window.__LUMETTA_JOURNAL_TEST__ = collected;
    vi.resetModules();
    const saved = { warn: console.warn, error: console.error };
    try {
      const { JournalBootstrap } = await import("./JournalBootstrap");
      const { journal } = await import("./journal");
      render(<JournalBootstrap />);
      render(<JournalBootstrap />);
      expect(console.warn).not.toBe(saved.warn);
      expect(journal.recent().filter((e) => e.ev === "app.page_load")).toHaveLength(1);
    } finally {
      console.warn = saved.warn;
      console.error = saved.error;
    }
  });
});
