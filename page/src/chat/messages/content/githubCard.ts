// GitHub cards are built from the address alone: no request leaves the page.
import { isGithubHost, parseHttpUrl } from "./links";

export interface GithubCard {
  title: string;
  subtitle: string;
  detail: string | null;
}

const RESERVED_OWNERS = new Set([
  "about", "apps", "collections", "contact", "customer-stories", "dashboard", "enterprise", "events",
  "explore", "features", "issues", "join", "login", "marketplace", "new", "notifications", "orgs",
  "organizations", "pricing", "pulls", "readme", "search", "security", "sessions", "settings", "site",
  "sponsors", "stars", "team", "topics", "trending", "users", "watching",
]);

const OWNER = /^[A-Za-z0-9][A-Za-z0-9-]{0,38}$/;
const REPO = /^[A-Za-z0-9._-]{1,100}$/;
const NUMBER = /^\d{1,9}$/;
const SHA = /^[0-9a-f]{7,40}$/i;
const LINE_FRAGMENT = /^L(\d{1,7})(?:-L?(\d{1,7}))?$/;
const PULL_DETAILS: Record<string, string> = { files: "Files changed", commits: "Commits", checks: "Checks" };
// C0/C1 controls and the bidirectional embedding, override and isolate marks.
const UNSAFE_CHARS = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** Decoded, made safe to show and cut to `max` characters. */
export function displayPath(text: string, max: number): string {
  const clean = decodeSegment(text).replace(UNSAFE_CHARS, " ").replace(/\s+/g, " ").trim();
  const chars = Array.from(clean);
  return chars.length > max ? `${chars.slice(0, max - 1).join("")}…` : clean;
}

function lineDetail(hash: string): string | null {
  const match = LINE_FRAGMENT.exec(hash.replace(/^#/, ""));
  if (!match) return null;
  return match[2] ? `lines ${match[1]}-${match[2]}` : `line ${match[1]}`;
}

export function githubCard(address: string): GithubCard | null {
  const url = parseHttpUrl(address);
  if (!url || !isGithubHost(url)) return null;
  const segments = url.pathname.split("/").filter(Boolean);
  const [owner, rawRepo, kind, ...rest] = segments;
  if (!owner || !rawRepo || !OWNER.test(owner) || RESERVED_OWNERS.has(owner.toLowerCase())) return null;
  const repo = rawRepo.replace(/\.git$/i, "");
  if (!REPO.test(repo) || repo === "." || repo === "..") return null;
  const slug = `${owner}/${repo}`;
  const card = (title: string, detail: string | null = null): GithubCard => ({ title, subtitle: slug, detail });

  if (kind === undefined) return { title: slug, subtitle: "GitHub repository", detail: null };
  const [first, second, ...more] = rest;
  switch (kind) {
    case "issues":
      return first && NUMBER.test(first) && rest.length === 1 ? card(`Issue #${first}`) : null;
    case "pull":
      if (!first || !NUMBER.test(first) || rest.length > 2) return null;
      if (second === undefined) return card(`Pull request #${first}`);
      return PULL_DETAILS[second] ? card(`Pull request #${first}`, PULL_DETAILS[second]) : null;
    case "commit":
      return first && SHA.test(first) && rest.length === 1 ? card(`Commit ${first.slice(0, 7).toLowerCase()}`) : null;
    case "blob": {
      if (rest.length < 2) return null;
      const path = displayPath(rest.join("/"), 120);
      const lines = lineDetail(url.hash);
      return card(displayPath(rest[rest.length - 1]!, 120), lines ? `${path} · ${lines}` : path);
    }
    case "tree":
      return rest.length >= 1 ? card(displayPath(rest[rest.length - 1]!, 120), displayPath(rest.join("/"), 120)) : null;
    case "releases":
      return first === "tag" && second !== undefined && more.length === 0
        ? card(`Release ${displayPath(second, 80)}`)
        : null;
    case "compare":
      return rest.length >= 1 ? card(`Compare ${displayPath(rest.join("/"), 100)}`) : null;
    case "discussions":
      return first && NUMBER.test(first) && rest.length === 1 ? card(`Discussion #${first}`) : null;
    case "actions":
      return first === "runs" && second && NUMBER.test(second) && more.length === 0
        ? card(`Actions run #${second}`)
        : null;
    default:
      return null;
  }
}
