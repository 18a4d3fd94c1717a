// Pins a picture the server already holds onto a canvas from another screen (the picture
// viewer). Answers null when it was added, else the reason to show.
import { canvasApi, failureText } from "./canvasApi";
import { CANVAS_UNREACHABLE, OPEN_FAILED, PIN_FAILED, PIN_TARGET_FULL, VIEW_ONLY } from "./canvasStore";
import { clampCoord, MAX_ITEMS, pinCorner, pictureSize, type Size } from "./canvasRules";

export async function pinToCanvas(serverUrl: string, channelId: string, path: string, natural: Size | null): Promise<string | null> {
  const loaded = await canvasApi.load(serverUrl, channelId);
  if (!loaded.ok) return loaded.error ?? OPEN_FAILED;
  if (!loaded.value.canEdit) return VIEW_ONLY;
  if (loaded.value.items.length >= MAX_ITEMS) return PIN_TARGET_FULL;
  const size = pictureSize(natural);
  const corner = pinCorner(loaded.value.items, size);
  const added = await canvasApi.add(serverUrl, channelId, {
    kind: "image",
    x: clampCoord(corner.x),
    y: clampCoord(corner.y),
    w: size.width,
    h: size.height,
    imageUrl: path,
    thumbUrl: path,
  });
  return added.ok ? null : failureText(added, PIN_FAILED, CANVAS_UNREACHABLE);
}
