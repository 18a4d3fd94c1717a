import { describe, expect, it } from "vitest";
import { describeRejected, MAX_UPLOAD_BYTES, sortDroppedFiles, type RejectedFile } from "./attachments";

// A file of a given size without allocating it.
function file(name: string, type: string, size = 10): File {
  const f = new File([], name, { type });
  Object.defineProperty(f, "size", { value: size });
  return f;
}
const png = (name: string, size?: number) => file(name, "image/png", size);

describe("sortDroppedFiles", () => {
  it.each([
    ["image/jpeg", true],
    ["image/png", true],
    ["image/gif", true],
    ["image/webp", true],
    ["video/mp4", true],
    ["video/webm", true],
    ["image/svg+xml", false],
    ["image/avif", false],
    ["video/quicktime", false],
    ["text/html", false],
    ["", false],
  ])("type %s accepted: %s", (type, accepted) => {
    const result = sortDroppedFiles([file("f", type)], 0);
    expect(result.accepted).toHaveLength(accepted ? 1 : 0);
    if (!accepted) expect(result.rejected[0]!.reason).toBe("type");
  });

  it("accepts exactly 20,971,520 bytes and refuses one more", () => {
    expect(MAX_UPLOAD_BYTES).toBe(20_971_520);
    const { accepted, rejected } = sortDroppedFiles([file("a.mp4", "video/mp4", 20_971_520), file("b.mp4", "video/mp4", 20_971_521)], 0);
    expect(accepted.map((f) => f.name)).toEqual(["a.mp4"]);
    expect(rejected).toEqual([{ file: expect.objectContaining({ name: "b.mp4" }), reason: "size" }]);
  });

  it("holds at most ten per message, counting those already attached", () => {
    const eleven = Array.from({ length: 11 }, (_, i) => png(`p${i}.png`));
    const first = sortDroppedFiles(eleven, 0);
    expect(first.accepted).toHaveLength(10);
    expect(first.rejected.map((r) => [r.file.name, r.reason])).toEqual([["p10.png", "limit"]]);
    const later = sortDroppedFiles([png("x.png"), png("y.png")], 9);
    expect(later.accepted.map((f) => f.name)).toEqual(["x.png"]);
    expect(later.rejected.map((r) => r.reason)).toEqual(["limit"]);
  });

  it("judges type before size, and size before the count", () => {
    const { rejected } = sortDroppedFiles([file("big.txt", "text/plain", MAX_UPLOAD_BYTES + 1), png("big.png", MAX_UPLOAD_BYTES + 1)], 10);
    expect(rejected.map((r) => r.reason)).toEqual(["type", "size"]);
  });
});

describe("describeRejected", () => {
  const r = (name: string, reason: RejectedFile["reason"]): RejectedFile => ({ file: png(name), reason });
  it.each<[string, RejectedFile[], string | null]>([
    ["nothing refused", [], null],
    ["one type", [r("a.svg", "type")], "Not attached — a.svg: only pictures (JPEG, PNG, GIF, WebP) and MP4/WebM videos can be sent."],
    ["one size", [r("clip.mp4", "size")], "Not attached — clip.mp4: over the 20 MB limit."],
    ["one over the count", [r("p10.png", "limit")], "Not attached — p10.png: at most 10 files per message."],
    ["two names", [r("a", "size"), r("b", "size")], "Not attached — a, b: over the 20 MB limit."],
    ["three names", [r("a", "type"), r("b", "type"), r("c", "type")], "Not attached — a, b and 1 more: only pictures (JPEG, PNG, GIF, WebP) and MP4/WebM videos can be sent."],
    ["five names", [r("a", "limit"), r("b", "limit"), r("c", "limit"), r("d", "limit"), r("e", "limit")], "Not attached — a, b and 3 more: at most 10 files per message."],
    [
      "every reason, in a fixed order",
      [r("l", "limit"), r("s", "size"), r("t", "type")],
      "Not attached — t: only pictures (JPEG, PNG, GIF, WebP) and MP4/WebM videos can be sent; s: over the 20 MB limit; l: at most 10 files per message.",
    ],
  ])("%s", (_case, rejected, text) => {
    expect(describeRejected(rejected)).toBe(text);
  });
});
