import { describe, expect, it } from "vitest";
import { isLocalHost, isSecureOrLocal, upgradeToHttps } from "./serverAddress";

describe("isLocalHost", () => {
  it.each([
    ["localhost", true],
    ["LOCALHOST", true],
    ["app.localhost", true],
    ["::1", true],
    ["[::1]", true],
    ["127.0.0.1", true],
    ["127.255.0.9", true],
    ["10.0.0.5", true],
    ["172.16.0.1", true],
    ["172.31.255.255", true],
    ["192.168.1.1", true],
    ["172.32.0.1", false],
    ["172.15.0.1", false],
    ["169.254.1.1", false],
    ["192.169.0.1", false],
    ["256.1.1.1", false],
    ["127.0.0.300", false],
    ["127.0.0", false],
    ["example.com", false],
    ["localhost.example.com", false],
  ])("%s → %s", (host, expected) => {
    expect(isLocalHost(host)).toBe(expected);
  });
});

describe("isSecureOrLocal", () => {
  it.each([
    ["https://chat.example", true],
    ["wss://chat.example/ws", true],
    ["http://localhost:3000", true],
    ["ws://127.0.0.1:8080", true],
    ["http://[::1]:3000", true],
    ["http://chat.example", false],
    ["ws://chat.example", false],
    ["ftp://chat.example", false],
    ["https://", false],
    ["chat.example", false],
  ])("%s → %s", (url, expected) => {
    expect(isSecureOrLocal(url)).toBe(expected);
  });
});

describe("upgradeToHttps", () => {
  it.each([
    ["http://chat.example", "https://chat.example"],
    ["http://chat.example:8080/x", "https://chat.example:8080/x"],
    ["http://10.0.0.5", "http://10.0.0.5"],
    ["http://localhost:3000", "http://localhost:3000"],
    ["https://chat.example", "https://chat.example"],
    ["ws://chat.example", "ws://chat.example"],
    ["http://", "http://"],
  ])("%s → %s", (url, expected) => {
    expect(upgradeToHttps(url)).toBe(expected);
  });
});
