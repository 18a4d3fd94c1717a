// Cuts a message's text into the pieces that render differently: code, mentions, links,
// timestamp and custom emoji tokens, line breaks and the text between them.
import { githubCard } from "./githubCard";
import { isMediaAddress, isPictureAddress, isVideoAddress, parseSpotify, parseYoutube, type LinkClass } from "./links";
import { TIMESTAMP_TOKEN, type TimestampStyle } from "../../../core/timestamp";

export interface NamedRole {
  id: string;
  name: string;
  color?: string;
}

export interface NamedBot {
  id: string;
  name: string;
}

export type Piece =
  | { kind: "text"; text: string }
  | { kind: "code"; text: string }
  | { kind: "break" }
  | { kind: "userMention"; key: string }
  | { kind: "everyone" }
  | { kind: "roleMention"; role: NamedRole }
  | { kind: "botMention"; bot: NamedBot }
  | { kind: "link"; url: string; linkClass: LinkClass }
  | { kind: "labelledLink"; url: string; label: string }
  | { kind: "timestamp"; seconds: string; style?: TimestampStyle; raw: string }
  | { kind: "emoji"; name: string; raw: string };

export interface TokenizeContext {
  roles?: readonly NamedRole[];
  bots?: readonly NamedBot[];
  /** Direct messages: no mentions, no media or service cards. */
  directMessage?: boolean;
}

const CODE = /```[\s\S]*?```|`[^`\n]+`/g;
const MARKDOWN_LINK = /\[([^\]\n]{1,200})\]\((https?:\/\/[^\s)]+)\)/g;
// An address in angle brackets is an autolink: the brackets are markup, not text.
const BARE_URL = /<(https?:\/\/[^\s<>"{}|\\^`[\]]+)>|https?:\/\/[^\s<>"{}|\\^`[\]]+/g;
const CUSTOM_EMOJI = /:([a-z0-9_]{1,32}):/;
const MARKDOWN_CHARS = /[*_`~#[>\\]/;

// Only the syntax characters: with the "u" flag any other escape is itself an error.
export const escapeRegExp = (text: string) => text.replace(/[\\^$.*+?()[\]{}|/]/g, "\\$&");

export function classifyUrl(url: string): LinkClass {
  if (isPictureAddress(url)) return "picture";
  if (isVideoAddress(url)) return "video";
  if (parseYoutube(url)) return "youtube";
  if (parseSpotify(url)) return "spotify";
  if (githubCard(url)) return "github";
  return "link";
}

/** Runs `each` over the matches of a global pattern and `between` over the text around them. */
function splitBy(
  text: string,
  pattern: RegExp,
  each: (match: RegExpExecArray) => Piece[],
  between: (text: string) => Piece[],
): Piece[] {
  const pieces: Piece[] = [];
  let last = 0;
  pattern.lastIndex = 0;
  for (let match = pattern.exec(text); match; match = pattern.exec(text)) {
    if (match[0] === "") {
      pattern.lastIndex += 1;
      continue;
    }
    if (match.index > last) pieces.push(...between(text.slice(last, match.index)));
    pieces.push(...each(match));
    last = match.index + match[0].length;
  }
  if (last < text.length) pieces.push(...between(text.slice(last)));
  return pieces;
}

interface MentionMatcher {
  pattern: RegExp;
  resolve(found: string): Piece;
}

// Every row of a view tokenizes with the same roles and bots: build their pattern once.
const matchers = new WeakMap<readonly NamedRole[], WeakMap<readonly NamedBot[], MentionMatcher>>();
const NO_ROLES: readonly NamedRole[] = [];
const NO_BOTS: readonly NamedBot[] = [];

function cachedMatcher(context: TokenizeContext): MentionMatcher {
  const roles = context.roles ?? NO_ROLES;
  const bots = context.bots ?? NO_BOTS;
  let byBots = matchers.get(roles);
  if (!byBots) matchers.set(roles, (byBots = new WeakMap()));
  let matcher = byBots.get(bots);
  if (!matcher) byBots.set(bots, (matcher = mentionMatcher(roles, bots)));
  return matcher;
}

function mentionMatcher(roles: readonly NamedRole[], bots: readonly NamedBot[]): MentionMatcher {
  const names = new Map<string, Piece>();
  for (const bot of bots) if (bot.name) names.set(bot.name.toLowerCase(), { kind: "botMention", bot });
  // A role wins over a bot of the same name.
  for (const role of roles) if (role.name) names.set(role.name.toLowerCase(), { kind: "roleMention", role });
  const alternatives = [...names.keys()].sort((a, b) => b.length - a.length).map(escapeRegExp);
  const source = ["[A-Za-z0-9_-]{32,}", "everyone", ...alternatives].join("|");
  return {
    pattern: new RegExp(`(?<![\\p{L}\\p{N}_])@(${source})(?![\\p{L}\\p{N}_])`, "giu"),
    resolve(found) {
      const lower = found.toLowerCase();
      const named = names.get(lower);
      if (named) return named;
      if (lower === "everyone") return { kind: "everyone" };
      return { kind: "userMention", key: found };
    },
  };
}

const plain = (value: string): Piece => ({ kind: "text", text: value });

function textPieces(text: string): Piece[] {
  if (text === "") return [];
  if (MARKDOWN_CHARS.test(text)) return [{ kind: "text", text }];
  const pieces: Piece[] = [];
  text.split("\n").forEach((line, index) => {
    if (index > 0) pieces.push({ kind: "break" });
    if (line) pieces.push({ kind: "text", text: line });
  });
  return pieces;
}

function tokenPieces(text: string): Piece[] {
  const tokens = new RegExp(`${TIMESTAMP_TOKEN.source}|${CUSTOM_EMOJI.source}`, "g");
  return splitBy(
    text,
    tokens,
    (m) =>
      m[1] !== undefined
        ? [{ kind: "timestamp", seconds: m[1], style: m[2] as TimestampStyle | undefined, raw: m[0] }]
        : [{ kind: "emoji", name: m[3]!, raw: m[0] }],
    textPieces,
  );
}

function urlPieces(text: string, directMessage: boolean): Piece[] {
  return splitBy(
    text,
    BARE_URL,
    (m) => {
      const url = m[1] ?? m[0];
      const linkClass = classifyUrl(url);
      const plain = directMessage && linkClass !== "github";
      return [{ kind: "link", url, linkClass: plain ? "link" : linkClass }];
    },
    tokenPieces,
  );
}

function linkPieces(text: string, directMessage: boolean): Piece[] {
  return splitBy(
    text,
    MARKDOWN_LINK,
    (m) => {
      const [whole, label, url] = m as unknown as [string, string, string];
      // The address alone is what counts then, without the closing parenthesis.
      if (label.trim() === "" || isMediaAddress(url)) {
        return [...textPieces(whole.slice(0, whole.length - url.length - 1)), ...urlPieces(url, directMessage), plain(")")];
      }
      return [{ kind: "labelledLink", url, label }];
    },
    (rest) => urlPieces(rest, directMessage),
  );
}

export function tokenize(content: string, context: TokenizeContext = {}): Piece[] {
  const directMessage = context.directMessage === true;
  const matcher = directMessage ? null : cachedMatcher(context);
  const rest = (text: string): Piece[] =>
    matcher
      ? splitBy(text, matcher.pattern, (m) => [matcher.resolve(m[1]!)], (t) => linkPieces(t, false))
      : linkPieces(text, true);
  return splitBy(content, CODE, (m) => [{ kind: "code", text: m[0] }], rest);
}

/** The keys of user mentions, and whether "@everyone" or a given role name is mentioned. */
export function mentionsIn(pieces: readonly Piece[]) {
  const keys = new Set<string>();
  const roleNames = new Set<string>();
  let everyone = false;
  for (const piece of pieces) {
    if (piece.kind === "userMention") keys.add(piece.key);
    else if (piece.kind === "everyone") everyone = true;
    else if (piece.kind === "roleMention") roleNames.add(piece.role.name.toLowerCase());
  }
  return { keys, everyone, roleNames };
}
