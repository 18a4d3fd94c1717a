// Reading the X display as the user sees it: a capture of the root window, and the QR codes on it.
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { writeFileSync } from "node:fs";

const require = createRequire(new URL("../../../page/package.json", import.meta.url));
const jsQR = require("jsqr");

// The root window as RGBA pixels (xwd, then netpbm's converter to a binary PPM). A window that
// vanishes while xwd reads the screen fails the capture; it is taken again.
function xwdCapture() {
  for (let attempt = 1; ; attempt++) {
    try {
      return execFileSync("xwd", ["-root", "-silent"], { maxBuffer: 64 << 20, stdio: ["ignore", "pipe", "pipe"] });
    } catch (error) {
      if (attempt === 5) throw error;
    }
  }
}

export function captureScreen() {
  const xwd = xwdCapture();
  const ppm = execFileSync("xwdtopnm", [], { input: xwd, maxBuffer: 64 << 20, stdio: ["pipe", "pipe", "ignore"] });
  // "P6", width, height, maximum value, each followed by one whitespace byte.
  const fields = [];
  let at = 0;
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(ppm[at]))) at++;
    let text = "";
    while (!/\s/.test(String.fromCharCode(ppm[at]))) text += String.fromCharCode(ppm[at++]);
    fields.push(text);
  }
  at++;
  const [magic, width, height, max] = [fields[0], Number(fields[1]), Number(fields[2]), Number(fields[3])];
  if (magic !== "P6" || (max !== 255 && max !== 65535)) throw new Error(`unexpected screen capture ${magic} ${max}`);
  // Samples of a 16-bit capture are two bytes, most significant first.
  const bytes = max === 255 ? 1 : 2;
  const sample = (i) => ppm[at + i * bytes];
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    rgba[i * 4] = sample(i * 3);
    rgba[i * 4 + 1] = sample(i * 3 + 1);
    rgba[i * 4 + 2] = sample(i * 3 + 2);
    rgba[i * 4 + 3] = 255;
  }
  return { width, height, rgba, ppm };
}

// The text of the QR code in RGBA pixels, or null when none can be read.
export function readQr(rgba, width, height) {
  const found = jsQR(rgba, width, height);
  return found ? found.data : null;
}

// The text of the QR code on screen, or null when none can be read.
export function readQrFromScreen() {
  const screen = captureScreen();
  return readQr(screen.rgba, screen.width, screen.height);
}

// Keeps what the screen shows, as a PNG, for a person to look at.
export function saveScreen(path) {
  writeFileSync(path, execFileSync("pnmtopng", [], { input: captureScreen().ppm, stdio: ["pipe", "pipe", "ignore"] }));
}
