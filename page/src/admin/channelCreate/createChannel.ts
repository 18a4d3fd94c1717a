// POST /channels. The channel itself arrives with CHANNEL_CREATED; this only says whether it went.
import { apiFetch } from "../../core/api";
import { CREATE_FAILED, refusalText } from "./createChannelRules";

export async function postChannel(serverUrl: string, body: Record<string, unknown>): Promise<string | null> {
  let response: Response;
  try {
    response = await apiFetch(serverUrl, "/channels", { method: "POST", body: JSON.stringify(body) });
  } catch (error) {
    console.error("Failed to create channel", error);
    return CREATE_FAILED;
  }
  if (response.ok) return null;
  let error: string | null = null;
  try {
    const answer = (await response.json()) as { error?: unknown };
    if (typeof answer?.error === "string" && answer.error.trim()) error = answer.error;
  } catch {
    error = null;
  }
  return refusalText(response.status, error);
}
