// Completion of search filters from the token at the caret: filter names, then values for
// the filter being typed.
import type { Channel, Member } from "../../core/store/appStore";

export interface Suggestion {
  label: string;
  hint: string;
  insertion: string;
}

export interface Token {
  start: number;
  text: string;
}

/** The text from the last blank before the caret (blanks inside double quotes do not count). */
export function tokenAtCaret(value: string, caret: number): Token {
  let start = 0;
  let quoted = false;
  for (let i = 0; i < caret; i++) {
    const c = value[i];
    if (c === '"') quoted = !quoted;
    else if (!quoted && /\s/.test(c!)) start = i + 1;
  }
  return { start, text: value.slice(start, caret) };
}

export const FILTER_HINTS: readonly (readonly [string, string])[] = [
  ["from", "a person"],
  ["contains", "an exact phrase"],
  ["when", "a day or period"],
  ["before", "earlier than a date"],
  ["after", "later than a date"],
  ["channels", "a channel (or in:)"],
  ["has", "link, image, file..."],
];

const HAS = ["link", "image", "video", "gif", "file", "reply", "edited"];
const WHEN = ["today", "yesterday", "week", "month", "year"];
export const MAX_VALUE_SUGGESTIONS = 6;

const pad = (n: number) => String(n).padStart(2, "0");
const isoDay = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

interface Candidate {
  label: string;
  value: string;
  hint: string;
}

function rank(candidates: readonly Candidate[], wanted: string): Candidate[] {
  const w = wanted.toLowerCase();
  const scored = candidates
    .map((c) => {
      const text = c.value.toLowerCase();
      const score = !w ? 1 : text.startsWith(w) ? 0 : text.includes(w) ? 1 : -1;
      return { c, score };
    })
    .filter((s) => s.score >= 0);
  scored.sort((a, b) => a.score - b.score || a.c.value.localeCompare(b.c.value));
  return scored.map((s) => s.c);
}

function quoted(choice: string): string {
  return /[\s,"]/.test(choice) ? `"${choice.replace(/"/g, "")}"` : choice;
}

export interface HintSources {
  members: readonly Pick<Member, "nickname" | "username">[];
  channels: readonly Pick<Channel, "name" | "type">[];
  now?: Date;
}

function valueCandidates(filter: string, sources: HintSources): Candidate[] | null {
  switch (filter) {
    case "from": {
      const names = [...new Set(sources.members.map((m) => m.nickname || m.username).filter(Boolean))];
      return names.map((name) => ({ label: name, value: name, hint: "" }));
    }
    case "channels":
    case "channel":
    case "in":
      return sources.channels.filter((c) => c.type === "text").map((c) => ({ label: `#${c.name}`, value: c.name, hint: "" }));
    case "has":
      return HAS.map((v) => ({ label: v, value: v, hint: "" }));
    case "when":
      return WHEN.map((v) => ({ label: v, value: v, hint: "" }));
    case "before":
    case "after": {
      const now = sources.now ?? new Date();
      return [
        { value: isoDay(now), hint: "today" },
        { value: isoDay(new Date(now.getFullYear(), now.getMonth(), 1)), hint: "start of this month" },
        { value: isoDay(new Date(now.getFullYear(), 0, 1)), hint: "start of this year" },
      ].map((c) => ({ ...c, label: c.value }));
    }
    default:
      return null;
  }
}

export function suggestionsFor(token: string, sources: HintSources): Suggestion[] {
  const colon = token.indexOf(":");
  if (colon >= 1) {
    const typed = token.slice(0, colon);
    const value = token.slice(colon + 1).replace(/^["@#]/, "");
    const candidates = valueCandidates(typed.toLowerCase(), sources);
    if (!candidates) return [];
    const ranked = typed.toLowerCase() === "before" || typed.toLowerCase() === "after" ? keepOrder(candidates, value) : rank(candidates, value);
    return ranked.slice(0, MAX_VALUE_SUGGESTIONS).map((c) => ({ label: c.label, hint: c.hint, insertion: `${typed}:${quoted(c.value)} ` }));
  }
  const lower = token.toLowerCase();
  const list = FILTER_HINTS.filter(([name]) => name.startsWith(lower)).map(([name, hint]) => ({ label: `${name}:`, hint, insertion: `${name}:` }));
  if (lower.startsWith("in")) {
    list.push({ label: "in:", hint: FILTER_HINTS[5]![1], insertion: "in:" });
  }
  return list;
}

// The dates keep their own order: today, then the month's and the year's first day.
function keepOrder(candidates: readonly Candidate[], wanted: string): Candidate[] {
  const w = wanted.toLowerCase();
  return candidates.filter((c) => !w || c.value.toLowerCase().includes(w));
}

/** The query with the token replaced by the suggestion, and where the caret goes. */
export function acceptSuggestion(value: string, caret: number, suggestion: Suggestion): { value: string; caret: number } {
  const token = tokenAtCaret(value, caret);
  const next = value.slice(0, token.start) + suggestion.insertion + value.slice(caret);
  return { value: next, caret: token.start + suggestion.insertion.length };
}

/** A warning's filter and the token compared as the panel does. */
export const warningKey = (text: string) => text.toLowerCase().replace(/["@#]/g, "").trim();
