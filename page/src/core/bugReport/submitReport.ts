// Posts a report to the bug-report service, which files an issue and answers its address.
import { BUG_REPORT_SERVICE_URL } from "../outsideServices";
import { isDesktopHost } from "../hostBridge";
import type { BugReportDraft } from "./draft";

export const DESKTOP_PLATFORM = "desktop";

export function hostPlatform(): string {
  if (isDesktopHost) return DESKTOP_PLATFORM;
  if (typeof window !== "undefined" && (window as { electronAPI?: unknown }).electronAPI !== undefined) return "electron";
  return "web";
}

export function reportBody(draft: BugReportDraft, appVersion: string | null | undefined) {
  return { ...draft, appVersion: appVersion ?? "", platform: hostPlatform() };
}

// Only a web address is ever opened from the service's answer.
function issueAddress(value: unknown): string | null {
  if (typeof value !== "string") return null;
  try {
    const protocol = new URL(value).protocol;
    return protocol === "http:" || protocol === "https:" ? value : null;
  } catch {
    return null;
  }
}

export async function submitBugReport(
  draft: BugReportDraft,
  appVersion: string | null | undefined,
  options: { baseUrl?: string; fetch?: typeof fetch } = {},
): Promise<{ issueUrl: string | null }> {
  const base = (options.baseUrl ?? BUG_REPORT_SERVICE_URL).replace(/\/+$/, "");
  const response = await (options.fetch ?? fetch)(`${base}/report-bug`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(reportBody(draft, appVersion)),
  });
  let answer: Record<string, unknown> = {};
  try {
    const parsed: unknown = await response.json();
    if (parsed && typeof parsed === "object") answer = parsed as Record<string, unknown>;
  } catch {
    // An answer that is not JSON counts as an empty object.
  }
  if (!response.ok) {
    throw new Error(typeof answer.error === "string" && answer.error ? answer.error : `Request failed (${response.status})`);
  }
  return { issueUrl: issueAddress(answer.issueUrl) };
}
