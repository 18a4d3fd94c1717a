import { describe, expect, it, vi } from "vitest";
import { MARKETPLACE_URL } from "../outsideServices";
import { isOpenableAddress, openExternalAddress } from "./externalLink";
import { openMarketplace } from "./openMarketplace";

describe("openExternalAddress", () => {
  it.each([
    ["https://example.com/a", true],
    ["http://example.com", true],
    ["mailto:someone@example.com", true],
    ["tel:+123", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["not an address", false],
  ])("%s can be opened: %s", (address, expected) => {
    expect(isOpenableAddress(address)).toBe(expected);
  });

  it("opens a new browsing context without access to this page outside the host", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    expect(openExternalAddress("javascript:alert(1)")).toBe(false);
    expect(open).not.toHaveBeenCalled();
    expect(openMarketplace()).toBe(true);
    expect(open).toHaveBeenCalledWith(MARKETPLACE_URL, "_blank", "noopener,noreferrer");
  });
});
