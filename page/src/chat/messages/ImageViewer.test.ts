import { describe, expect, test } from "vitest";
import { clampZoom, saveFileName, serverPicturePath, shownAddress, wheelZoom } from "./ImageViewer";

const SERVER = "https://chat.example";
const AT = new Date(2025, 0, 2, 3, 4, 5);

describe("picture viewer", () => {
  test.each([
    ["https://x.org/a/cat%20pic.PNG", "image/png", "cat_pic.PNG"],
    ["https://x.org/a/../../etc/passwd.png", "image/png", "passwd.png"],
    [`https://x.org/${"n".repeat(100)}.jpg`, "image/jpeg", `${"n".repeat(76)}.jpg`],
    ["https://x.org/picture", "image/webp", "lumetta-image-20250102-030405.webp"],
    ["https://x.org/picture.svg", "image/svg+xml", "lumetta-image-20250102-030405.png"],
    ["blob:https://x.org/1234", "image/gif", "lumetta-image-20250102-030405.gif"],
  ])("saves %s as %s", (address, type, expected) => {
    expect(saveFileName(address, type, AT)).toBe(expected);
  });

  test("zoom stays between 25 % and 800 %; Ctrl and the wheel multiply", () => {
    expect(clampZoom(0.1)).toBe(0.25);
    expect(clampZoom(9)).toBe(8);
    expect(wheelZoom(1, -100)).toBeCloseTo(1.12);
    expect(wheelZoom(8, -100)).toBe(8);
  });

  test("only pictures stored right under the server's uploads can go to a canvas", () => {
    expect(serverPicturePath(SERVER, `${SERVER}/uploads/media/a.png`)).toBe("/uploads/media/a.png");
    expect(serverPicturePath(SERVER, `${SERVER}/uploads/media/x/a.png`)).toBeNull();
    expect(serverPicturePath(SERVER, "https://chat.example.evil.org/uploads/media/a.png")).toBeNull();
  });

  test("GIFs, blob and data addresses are shown directly, others through the proxy", () => {
    expect(shownAddress(SERVER, "https://gifs.example/a.gif")).toBe("https://gifs.example/a.gif");
    expect(shownAddress(SERVER, "data:image/png;base64,AAAA")).toBe("data:image/png;base64,AAAA");
    expect(shownAddress(SERVER, "https://x.org/a.png")).toBe(`${SERVER}/proxy-image?url=${encodeURIComponent("https://x.org/a.png")}`);
  });
});
