// The user's global profile banner, carried to every joined server. The record
// "banner-global:<identity key>" names its source (null once removed) and the servers done.
import { apiFetch } from "../../core/api";
import { parseCachedJson, readCacheSync, writeCache } from "../../core/cache/kvCache";
import type { ServerEntry } from "../../identity";

export interface GlobalBannerRecord {
  source: string | null;
  done: string[];
}

export interface BannerImage {
  image: string;
  crop: { x: number; y: number; width: number; height: number };
}

export const globalBannerKey = (identityKey: string) => `banner-global:${identityKey}`;
const FULL_CROP = { x: 0, y: 0, width: 1, height: 1 };

export function readGlobalBanner(identityKey: string): GlobalBannerRecord | null {
  const value = parseCachedJson(readCacheSync(globalBannerKey(identityKey)));
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  const source = typeof raw.source === "string" ? raw.source : null;
  const done = Array.isArray(raw.done) ? raw.done.filter((url): url is string => typeof url === "string") : [];
  return { source, done };
}

const writeGlobalBanner = (identityKey: string, record: GlobalBannerRecord) =>
  writeCache(globalBannerKey(identityKey), JSON.stringify(record));

async function sourceAsDataUrl(source: string): Promise<string> {
  const response = await fetch(source);
  if (!response.ok) throw new Error("banner source unavailable");
  const blob = await response.blob();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error("banner source unavailable"));
    reader.readAsDataURL(blob);
  });
}

const putBanner = (serverUrl: string, banner: BannerImage) =>
  apiFetch(serverUrl, "/profile/banner", { method: "PUT", body: JSON.stringify({ scope: "global", ...banner }) });
const removeBanner = (serverUrl: string) => apiFetch(serverUrl, "/profile/banner?scope=global", { method: "DELETE" });

/** Puts the global banner on a server that does not carry it yet. Failures are ignored. */
export async function syncGlobalBanner(identityKey: string, serverUrl: string): Promise<void> {
  const record = readGlobalBanner(identityKey);
  if (!record || record.done.includes(serverUrl)) return;
  try {
    const response = record.source
      ? await putBanner(serverUrl, { image: await sourceAsDataUrl(record.source), crop: FULL_CROP })
      : await removeBanner(serverUrl);
    if (!response.ok) return;
    const latest = readGlobalBanner(identityKey);
    if (!latest || latest.source !== record.source || latest.done.includes(serverUrl)) return;
    writeGlobalBanner(identityKey, { ...latest, done: [...latest.done, serverUrl] });
  } catch {
    // Tried again the next time the server opens.
  }
}

async function failureReason(response: Response): Promise<string> {
  let error: unknown;
  try {
    error = ((await response.json()) as Record<string, unknown>)?.error;
  } catch {
    error = undefined;
  }
  if (typeof error === "string" && error) return error;
  return response.status === 404 ? "needs an update" : `Request failed (${response.status})`;
}

/** Puts a banner on every joined server, or removes it everywhere; answers the failure lines. */
export async function applyGlobalBanner(identityKey: string, servers: readonly ServerEntry[], banner: BannerImage | null): Promise<string[]> {
  const joined = servers.filter((s) => !s.pending && !s.kicked);
  if (joined.length === 0) return ["any server: join one first"];
  const failures: string[] = [];
  const done: string[] = [];
  let firstGlobal: string | null | undefined;
  for (const server of joined) {
    try {
      const response = banner ? await putBanner(server.url, banner) : await removeBanner(server.url);
      if (!response.ok) {
        failures.push(`${server.name}: ${await failureReason(response)}`);
        continue;
      }
      done.push(server.url);
      if (firstGlobal === undefined) {
        let answer: unknown = null;
        try {
          answer = await response.json();
        } catch {
          answer = null;
        }
        const global = (answer as Record<string, unknown> | null)?.global;
        firstGlobal = typeof global === "string" ? global : null;
      }
    } catch {
      failures.push(`${server.name}: unreachable`);
    }
  }
  if (done.length > 0) writeGlobalBanner(identityKey, { source: banner ? (firstGlobal ?? null) : null, done });
  return failures;
}
