import { describe, expect, it } from "vitest";
import { normalizeServerAddress } from "./serverAddress";

describe("normalizeServerAddress", () => {
  it.each([
    ["chat.example.org", "https://chat.example.org"],
    ["  chat.example.org/  ", "https://chat.example.org"],
    ["192.168.1.10:4000", "http://192.168.1.10:4000"],
    ["192.168.1.10:4000/", "http://192.168.1.10:4000"],
    ["localhost:3000", "http://localhost:3000"],
    ["http://chat.example.org", "https://chat.example.org"],
    ["http://chat.example.org/", "https://chat.example.org"],
    ["http://localhost:4000", "http://localhost:4000"],
    ["http://localhost:4000/", "http://localhost:4000"],
    ["https://chat.example.org/", "https://chat.example.org"],
    ["https://10.0.0.2:8443", "https://10.0.0.2:8443"],
    ["8.8.8.8:4000", "https://8.8.8.8:4000"],
    ["chat.example.org/community/", "https://chat.example.org/community"],
  ])("%s → %s", (input, expected) => {
    expect(normalizeServerAddress(input)).toBe(expected);
  });

  it.each(["", "   ", "https://", "http://", "exa mple.org", "/"])("refuses %j", (input) => {
    expect(normalizeServerAddress(input)).toBeNull();
  });
});
