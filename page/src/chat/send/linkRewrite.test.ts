import { expect, it } from "vitest";
import { rewriteLinks } from "./linkRewrite";

const ID = "dQw4w9WgXcQ";
const SPOTIFY = "4uLU6hMCjMI75M1A2tKUQC";

it.each([
  [`https://youtu.be/${ID}`, `https://www.youtube.com/watch?v=${ID}`],
  [`https://m.youtube.com/watch?v=${ID}&list=x&t=1m2s`, `https://www.youtube.com/watch?v=${ID}&t=1m2s`],
  [`https://www.youtube.com/shorts/${ID}?start=30`, `https://www.youtube.com/watch?v=${ID}&t=30`],
  [`https://youtube.com/embed/${ID}?t=a b`, `https://www.youtube.com/watch?v=${ID}&t=a b`],
  [`(https://youtu.be/${ID}).`, `(https://www.youtube.com/watch?v=${ID}).`],
  [`https://youtu.be/short`, `https://youtu.be/short`],
  [`https://open.spotify.com/intl-de/track/${SPOTIFY}?si=abc&t=95`, `https://open.spotify.com/track/${SPOTIFY}?t=95`],
  [`https://play.spotify.com/album/${SPOTIFY}?t=1m`, `https://open.spotify.com/album/${SPOTIFY}`],
  [`https://www.instagram.com/p/Cx1/?igsh=abc123`, `https://www.instagram.com/p/Cx1/`],
  [`look: https://instagram.com/reel/Z?utm=1&x=2!?`, `look: https://instagram.com/reel/Z!?`],
  [`https://example.com/a?b=c`, `https://example.com/a?b=c`],
  [`two https://youtu.be/${ID} and https://instagram.com/p/1?x`, `two https://www.youtube.com/watch?v=${ID} and https://instagram.com/p/1`],
  ["no links at all", "no links at all"],
])("%s → %s", (text, sent) => {
  expect(rewriteLinks(text)).toBe(sent);
});
