import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { currentToast } from "../../core/widgets/toast";
import type { CanvasItem } from "./canvasRules";

const api = vi.hoisted(() => ({
  load: vi.fn(),
  add: vi.fn(),
  change: vi.fn(),
  remove: vi.fn(),
  upload: vi.fn(),
}));
vi.mock("./canvasApi", async (original) => ({ ...(await original<typeof import("./canvasApi")>()), canvasApi: api }));

const store = await import("./canvasStore");
const { pinToCanvas } = await import("./pinToCanvas");

const note = (id: string, fields: Partial<CanvasItem> = {}): CanvasItem => ({ id, kind: "text", x: 0, y: 0, w: 220, h: 140, z: 1, text: "", updatedAt: 10, ...fields });
const ok = <T,>(value: T) => ({ ok: true as const, value });
const refused = (error: string | null) => ({ ok: false as const, error, unreachable: false });
const unreachable = { ok: false as const, error: null, unreachable: true };
const items = () => store.useCanvasStore.getState().items;

beforeEach(async () => {
  vi.useFakeTimers();
  Object.values(api).forEach((fn) => fn.mockReset());
  api.load.mockResolvedValue(ok({ items: [note("a", { text: "held" })], canEdit: true }));
  await store.openCanvas("http://s", "c1");
});
afterEach(() => vi.useRealTimers());

describe("loading", () => {
  test("a failed load shows the error; a failed silent reload keeps the board", async () => {
    expect(store.useCanvasStore.getState().status).toBe("ready");
    api.load.mockResolvedValue(unreachable);
    await store.reloadCanvasSilently();
    expect(store.useCanvasStore.getState()).toMatchObject({ status: "ready", items: [{ id: "a" }] });
    await store.openCanvas("http://s", "c2");
    expect(store.useCanvasStore.getState().status).toBe("error");
  });

  test("an answer for a canvas no longer open is dropped", async () => {
    let answer!: (value: unknown) => void;
    api.load.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    const first = store.openCanvas("http://s", "old");
    api.load.mockResolvedValueOnce(ok({ items: [], canEdit: false }));
    await store.openCanvas("http://s", "new");
    answer(ok({ items: [note("stale")], canEdit: true }));
    await first;
    expect(store.useCanvasStore.getState()).toMatchObject({ channelId: "new", items: [], canEdit: false });
  });
});

describe("live messages", () => {
  test.each([
    ["an older update is ignored", { type: "CANVAS_ITEM_UPDATED", channelId: "c1", item: note("a", { text: "old", updatedAt: 9 }) }, ["held"]],
    ["a newer update replaces", { type: "CANVAS_ITEM_UPDATED", channelId: "c1", item: note("a", { text: "new", updatedAt: 11 }) }, ["new"]],
    ["another canvas's message is ignored", { type: "CANVAS_ITEM_ADDED", channelId: "c9", item: note("b") }, ["held"]],
    ["an added item joins", { type: "CANVAS_ITEM_ADDED", channelId: "c1", item: note("b", { text: "b" }) }, ["held", "b"]],
    ["a removal removes", { type: "CANVAS_ITEM_REMOVED", channelId: "c1", itemId: "a" }, []],
  ])("%s", (_name, message, texts) => {
    store.applyCanvasMessage(message);
    expect(items().map((i) => i.text)).toEqual(texts);
  });
});

describe("changes", () => {
  test("a change shows at once and the answer is applied", async () => {
    api.change.mockResolvedValue(ok({ item: note("a", { x: 50, updatedAt: 20 }) }));
    const pending = store.changeItem("a", { x: 40, y: 0 }, { x: 40, y: 0 });
    expect(items()[0]!.x).toBe(40);
    await pending;
    expect(items()[0]).toMatchObject({ x: 50, updatedAt: 20 });
  });

  test.each([
    ["the server's refusal", refused("Not yours"), "Not yours"],
    ["the fallback", refused(null), "The canvas could not be changed."],
    ["an unreachable server", unreachable, "The canvas could not be reached."],
  ])("a refused change shows %s and reloads silently", async (_name, outcome, text) => {
    api.change.mockResolvedValue(outcome);
    api.load.mockClear();
    await store.changeItem("a", { text: "x" }, { text: "x" });
    expect(currentToast()?.text).toBe(text);
    expect(api.load).toHaveBeenCalledTimes(1);
  });

  test("bring to front sends nothing for the single top item", () => {
    store.bringToFront("a");
    expect(api.change).not.toHaveBeenCalled();
  });

  test("a new note on a full canvas is refused before any request", async () => {
    store.useCanvasStore.setState({ items: Array.from({ length: 500 }, (_, n) => note(`n${n}`)) });
    expect(await store.addNote({ x: 0, y: 0 })).toBeNull();
    expect(currentToast()?.text).toBe("This canvas is full.");
    expect(api.add).not.toHaveBeenCalled();
  });
});

describe("pictures", () => {
  const png = (name: string) => new File([new Uint8Array(10)], name, { type: "image/png" });

  test("three pictures are uploaded and placed 28 units apart; other files are skipped", async () => {
    api.upload.mockImplementation(async (_url: string, file: File) => ok({ url: `/uploads/media/${file.name}`, thumbUrl: `/uploads/media/${file.name}` }));
    api.add.mockImplementation(async (_u: string, _c: string, item: Record<string, number>) => ok(note(String(item.x), { kind: "image", ...item })));
    const text = new File(["hi"], "notes.txt", { type: "text/plain" });
    await store.addPictures([png("1"), text, png("2"), png("3")], { x: 0, y: 0 }, async () => ({ width: 100, height: 50 }));
    expect(api.add.mock.calls.map((call) => [call[2].x, call[2].y])).toEqual([
      [-50, -25],
      [-22, 3],
      [6, 31],
    ]);
  });

  test.each([
    ["an unreadable file", async () => Promise.reject(new Error("no")), ok({ url: "/u" }), "That file is not a picture this browser can read."],
    ["a refused upload", async () => ({ width: 1, height: 1 }), refused(null), "The picture could not be uploaded."],
    ["an upload refused with a reason", async () => ({ width: 1, height: 1 }), refused("Too big"), "Too big"],
  ])("%s is reported", async (_name, readSize, upload, text) => {
    api.upload.mockResolvedValue(upload);
    await store.addPictures([png("p")], { x: 0, y: 0 }, readSize);
    expect(currentToast()?.text).toBe(text);
    expect(api.add).not.toHaveBeenCalled();
  });

  test.each([
    ["an unopenable canvas", refused(null), "That canvas could not be opened."],
    ["a view-only canvas", ok({ items: [], canEdit: false }), "You can only view that canvas."],
    ["a full canvas", ok({ items: Array.from({ length: 500 }, (_, n) => note(`n${n}`)), canEdit: true }), "That canvas is full."],
  ])("pinning from the viewer onto %s is refused", async (_name, loaded, reason) => {
    api.load.mockResolvedValue(loaded);
    expect(await pinToCanvas("http://s", "c1", "/uploads/media/x.png", { width: 10, height: 10 })).toBe(reason);
  });

  test("pinning from the viewer places the picture beside the others with both paths", async () => {
    api.load.mockResolvedValue(ok({ items: [note("a", { x: 0, y: 5, w: 100, h: 100 })], canEdit: true }));
    api.add.mockResolvedValue(ok(note("p")));
    expect(await pinToCanvas("http://s", "c1", "/uploads/media/x.png", { width: 4000, height: 1000 })).toBeNull();
    expect(api.add.mock.calls[0]![2]).toEqual({ kind: "image", x: 140, y: 5, w: 360, h: 90, imageUrl: "/uploads/media/x.png", thumbUrl: "/uploads/media/x.png" });
  });
});
