// The call once its code has loaded: what the always-loaded parts (the channel list's voice rows)
// ask of it, without loading it for a page that never joins one.
interface CallIdentity {
  identity(): string | null;
}

let current: CallIdentity | null = null;

export function setCurrentCall(call: CallIdentity): void {
  current = call;
}

/** The user's identity in the call, or null while there is no call. */
export function currentCallIdentity(): string | null {
  return current?.identity() ?? null;
}
