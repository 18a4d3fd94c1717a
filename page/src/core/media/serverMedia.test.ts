import { afterEach, describe, expect, test, vi } from "vitest";
import { configureApiClient } from "../api";
import { fetchServerUpload, forgetFetchedMedia, isServerUpload, proxiedPicture } from "./serverMedia";

afterEach(() => {
  configureApiClient(null);
  forgetFetchedMedia();
});

const SERVER = "https://chat.example";

describe("isServerUpload", () => {
  test.each([
    ["https://chat.example/uploads/media/a.png", SERVER, true],
    ["https://chat.example/uploads/media/a.png", `${SERVER}/`, true],
    ["https://chat.example/base/uploads/media/a.png", `${SERVER}/base`, true],
    ["https://chat.example/uploads/media/", SERVER, false],
    ["https://chat.example/other/uploads/media/a.png", SERVER, false],
    ["https://chat.example.evil.org/uploads/media/a.png", SERVER, false],
    ["https://evil.org/uploads/media/a.png?chat.example", SERVER, false],
    ["https://evil.org/https://chat.example/uploads/media/a.png", SERVER, false],
    ["http://chat.example/uploads/media/a.png", SERVER, false],
    ["https://chat.example:444/uploads/media/a.png", SERVER, false],
    ["https://user@chat.example/uploads/media/a.png", SERVER, false],
    ["not an address", SERVER, false],
  ])("%s under %s → %s", (address, server, expected) => {
    expect(isServerUpload(address, server)).toBe(expected);
  });
});

describe("fetching uploads", () => {
  const install = (token: string | null) =>
    configureApiClient({
      publicKey: "pk",
      signChallenge: async () => "sig",
      getSessionToken: () => token,
      setSessionToken: () => {},
      onSessionExpired: () => {},
    });

  test("the token goes only to this server's uploads, and each address is fetched once", async () => {
    install("secret-token");
    const fetchMock = vi.spyOn(globalThis, "fetch").mockImplementation(async () => new Response("png", { status: 200 }));
    const address = `${SERVER}/uploads/media/a.png`;
    const [first, second] = await Promise.all([fetchServerUpload(SERVER, address), fetchServerUpload(SERVER, address)]);
    expect(first).toBe(second);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [url, init] = fetchMock.mock.calls[0]!;
    expect(url).toBe(address);
    expect(new Headers(init!.headers).get("Authorization")).toBe("Bearer secret-token");

    await expect(fetchServerUpload(SERVER, "https://chat.example.evil.org/uploads/media/a.png")).rejects.toThrow();
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  test("a failed download is forgotten, so the next view retries", async () => {
    install("t");
    const fetchMock = vi.spyOn(globalThis, "fetch").mockResolvedValueOnce(new Response(null, { status: 503 }));
    const address = `${SERVER}/uploads/media/b.png`;
    await expect(fetchServerUpload(SERVER, address)).rejects.toThrow("HTTP 503");
    fetchMock.mockResolvedValueOnce(new Response("ok", { status: 200 }));
    await expect(fetchServerUpload(SERVER, address)).resolves.toHaveProperty("size", 2);
  });

  test("the picture proxy carries the encoded address and the token, or no token", () => {
    install("a b&c");
    expect(proxiedPicture(SERVER, "https://x.org/a b.png?q=1&r=2")).toBe(
      `${SERVER}/proxy-image?url=${encodeURIComponent("https://x.org/a b.png?q=1&r=2")}&token=a%20b%26c`,
    );
    install(null);
    expect(proxiedPicture(SERVER, "https://x.org/p.png")).toBe(`${SERVER}/proxy-image?url=${encodeURIComponent("https://x.org/p.png")}`);
  });
});
