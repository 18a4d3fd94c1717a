// The profile calls of this folder: nickname and banners. Each answers either its value or
// the text to show.
import { apiFetch } from "../../core/api";

export type CallResult<T> = { ok: true; value: T } | { ok: false; error: string; status: number };

async function errorOf(response: Response): Promise<string | null> {
  try {
    const body = (await response.json()) as Record<string, unknown> | null;
    return typeof body?.error === "string" && body.error ? body.error : null;
  } catch {
    return null;
  }
}

async function call<T>(serverUrl: string, path: string, init: RequestInit, fallback: (status: number) => string): Promise<CallResult<T>> {
  let response: Response;
  try {
    response = await apiFetch(serverUrl, path, init);
  } catch {
    return { ok: false, error: fallback(0), status: 0 };
  }
  if (!response.ok) return { ok: false, error: (await errorOf(response)) ?? fallback(response.status), status: response.status };
  let value: unknown = null;
  try {
    value = await response.json();
  } catch {
    value = null;
  }
  return { ok: true, value: value as T };
}

export const setNickname = (serverUrl: string, nickname: string) =>
  call<unknown>(serverUrl, "/members/nickname", { method: "PATCH", body: JSON.stringify({ nickname }) }, () => "Failed to update nickname");

export type BannerMode = "global" | "server" | "none";

export interface MemberBanner {
  banner: string | null;
  global: string | null;
  mode: BannerMode;
  server: string | null;
}

const text = (value: unknown) => (typeof value === "string" && value ? value : null);

export function memberBannerFrom(value: unknown): MemberBanner {
  const raw = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
  const mode = raw.mode === "server" || raw.mode === "none" ? raw.mode : "global";
  return { banner: text(raw.banner), global: text(raw.global), mode, server: text(raw.server) };
}

export const NEEDS_UPDATE = "This server needs an update to show banners.";

export async function fetchMemberBanner(serverUrl: string, publicKey: string): Promise<CallResult<MemberBanner>> {
  let response: Response;
  try {
    response = await apiFetch(serverUrl, `/members/${encodeURIComponent(publicKey)}/banner`);
  } catch {
    return { ok: false, error: "Request failed (0)", status: 0 };
  }
  if (!response.ok) {
    const error = await errorOf(response);
    if (!error && response.status === 404) return { ok: false, error: NEEDS_UPDATE, status: 404 };
    return { ok: false, error: error ?? `Request failed (${response.status})`, status: response.status };
  }
  try {
    return { ok: true, value: memberBannerFrom(await response.json()) };
  } catch {
    return { ok: true, value: memberBannerFrom(null) };
  }
}

const failed = () => "Something went wrong";

export interface Crop {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const putServerBanner = (serverUrl: string, image: string, crop: Crop) =>
  call<unknown>(serverUrl, "/profile/banner", { method: "PUT", body: JSON.stringify({ scope: "server", image, crop }) }, failed);

export const setBannerMode = (serverUrl: string, mode: BannerMode) =>
  call<unknown>(serverUrl, "/profile/banner", { method: "PATCH", body: JSON.stringify({ mode }) }, failed);

export const removeOwnBanner = (serverUrl: string, scope: "global" | "server") =>
  call<unknown>(serverUrl, `/profile/banner?scope=${scope}`, { method: "DELETE" }, failed);

export const removeMemberBanner = (serverUrl: string, publicKey: string) =>
  call<unknown>(serverUrl, `/members/${encodeURIComponent(publicKey)}/banner`, { method: "DELETE" }, () => "Failed");
