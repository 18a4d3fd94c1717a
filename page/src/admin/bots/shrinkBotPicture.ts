// A bot's picture as the server stores it: the centred square, 256 x 256, as WebP (JPEG where
// the platform cannot encode WebP); the file's own bytes when it cannot be drawn.
const SIDE = 256;
const QUALITY = 0.85;

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("unreadable file"));
    reader.readAsDataURL(file);
  });
}

function decode(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("not a picture"));
    image.src = url;
  });
}

export async function shrinkBotPicture(file: Blob): Promise<string> {
  const original = await readAsDataUrl(file);
  try {
    const image = await decode(original);
    const side = Math.min(image.naturalWidth, image.naturalHeight);
    if (!side) return original;
    const canvas = document.createElement("canvas");
    canvas.width = SIDE;
    canvas.height = SIDE;
    const context = canvas.getContext("2d");
    if (!context) return original;
    context.drawImage(image, (image.naturalWidth - side) / 2, (image.naturalHeight - side) / 2, side, side, 0, 0, SIDE, SIDE);
    const webp = canvas.toDataURL("image/webp", QUALITY);
    return webp.startsWith("data:image/webp") ? webp : canvas.toDataURL("image/jpeg", QUALITY);
  } catch {
    return original;
  }
}
