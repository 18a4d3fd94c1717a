// Captures the downloads the page starts (jsdom has no object URLs and no downloads).
import { vi } from "vitest";
import { readAsText } from "../onboarding/fileHelpers";

export interface CapturedDownload {
  name: string;
  type: string;
  text: Promise<string>;
}

export function captureDownloads(): CapturedDownload[] {
  const downloads: CapturedDownload[] = [];
  const blobs = new Map<string, Blob>();
  let next = 0;
  URL.createObjectURL = (blob: Blob) => {
    const url = `blob:test/${next++}`;
    blobs.set(url, blob);
    return url;
  };
  URL.revokeObjectURL = () => {};
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    const blob = blobs.get(this.getAttribute("href") ?? "");
    if (blob) downloads.push({ name: this.download, type: blob.type, text: readAsText(blob) });
  });
  return downloads;
}
