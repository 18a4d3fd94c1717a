// Pictures and videos: the server's own uploads are fetched with the session token and shown
// from memory; anything else goes through the server's picture proxy. The token goes only to
// the server it belongs to.
import { apiFetch, currentApiConfig } from "../api";

const UPLOADS_PATH = "/uploads/media/";

/** True only for an address under "/uploads/media/" of exactly this server's base address. */
export function isServerUpload(address: string, serverUrl: string): boolean {
  let url: URL;
  let base: URL;
  try {
    url = new URL(address);
    base = new URL(serverUrl);
  } catch {
    return false;
  }
  if (url.origin !== base.origin || url.username || url.password) return false;
  const prefix = base.pathname.replace(/\/+$/, "") + UPLOADS_PATH;
  return url.pathname.startsWith(prefix) && url.pathname.length > prefix.length;
}

/** The path of a server upload relative to the server's base address. */
export function uploadPath(address: string, serverUrl: string): string {
  const url = new URL(address);
  const basePath = new URL(serverUrl).pathname.replace(/\/+$/, "");
  return url.pathname.slice(basePath.length) + url.search;
}

export function sessionToken(serverUrl: string): string | null {
  return currentApiConfig()?.getSessionToken(serverUrl) ?? null;
}

/** The server's picture proxy for a picture of another site. */
export function proxiedPicture(serverUrl: string, address: string): string {
  const token = sessionToken(serverUrl);
  const base = `${serverUrl.replace(/\/+$/, "")}/proxy-image?url=${encodeURIComponent(address)}`;
  return token ? `${base}&token=${encodeURIComponent(token)}` : base;
}

export type Progress = (fraction: number | null) => void;

// Fetched uploads by address, for the page's run.
const blobs = new Map<string, Promise<Blob>>();

async function download(serverUrl: string, address: string, onProgress?: Progress): Promise<Blob> {
  const response = await apiFetch(serverUrl, uploadPath(address, serverUrl));
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const total = Number(response.headers.get("content-length"));
  if (!onProgress || !response.body) return response.blob();
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    received += value.length;
    onProgress(total > 0 ? Math.min(1, received / total) : null);
  }
  return new Blob(chunks as BlobPart[], { type: response.headers.get("content-type") ?? "" });
}

/** The upload's bytes, fetched once per address; a failure is forgotten so a later view retries. */
export function fetchServerUpload(serverUrl: string, address: string, onProgress?: Progress): Promise<Blob> {
  if (!isServerUpload(address, serverUrl)) return Promise.reject(new Error("not an upload of this server"));
  let pending = blobs.get(address);
  if (!pending) {
    pending = download(serverUrl, address, onProgress);
    blobs.set(address, pending);
    pending.catch(() => blobs.delete(address));
  }
  return pending;
}

export function forgetFetchedMedia(): void {
  blobs.clear();
}
