// "<t:SECONDS>", "<t:SECONDS:F>" and "<t:SECONDS:R>": a moment shown in the reader's locale.
export const TIMESTAMP_TOKEN = /<t:(\d{1,12})(?::([FR]))?>/;

export type TimestampStyle = "F" | "R";

function relative(then: number, now: number, locale?: string): string {
  const minutes = Math.round((then - now) / 60_000);
  const format = new Intl.RelativeTimeFormat(locale, { numeric: "auto" });
  if (Math.abs(minutes) < 60) return format.format(minutes, "minute");
  if (Math.abs(minutes) < 1_440) return format.format(Math.round(minutes / 60), "hour");
  return format.format(Math.round(minutes / 1_440), "day");
}

/** The token's text, or null when it names no valid time (the token then stays as written). */
export function formatTimestampToken(
  seconds: string | number,
  style: TimestampStyle | undefined,
  now: number = Date.now(),
  locale?: string,
): string | null {
  const then = Number(seconds) * 1000;
  if (!Number.isFinite(then) || Number.isNaN(new Date(then).getTime())) return null;
  if (style === "R") return relative(then, now, locale);
  return new Intl.DateTimeFormat(locale, { dateStyle: "full", timeStyle: "short" }).format(then);
}
