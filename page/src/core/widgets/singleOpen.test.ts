import { describe, expect, it, vi } from "vitest";
import { registerOpenPopover, unregisterPopover } from "./singleOpen";

describe("single-open slot", () => {
  it("closes the open pop-up when another registers, and not itself", () => {
    const first = vi.fn();
    const second = vi.fn();
    registerOpenPopover(first);
    registerOpenPopover(first);
    expect(first).not.toHaveBeenCalled();
    registerOpenPopover(second);
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).not.toHaveBeenCalled();
    unregisterPopover(second);
  });

  it("unregistering another function leaves the slot alone", () => {
    const open = vi.fn();
    const stale = vi.fn();
    registerOpenPopover(open);
    unregisterPopover(stale);
    const next = vi.fn();
    registerOpenPopover(next);
    expect(open).toHaveBeenCalledTimes(1);
    unregisterPopover(next);
    registerOpenPopover(vi.fn());
    expect(next).not.toHaveBeenCalled();
  });

  it("a close that unregisters itself while being replaced is safe", () => {
    const self: () => void = vi.fn(() => unregisterPopover(self));
    const next = vi.fn();
    registerOpenPopover(self);
    registerOpenPopover(next);
    expect(self).toHaveBeenCalledTimes(1);
    const after = vi.fn();
    registerOpenPopover(after);
    expect(next).toHaveBeenCalledTimes(1);
  });
});
