// Fixed texts of onboarding that more than one step uses.
export const STORE_FAILED = "Could not store your identity on this device. Nothing is lost: try again.";

// Host failures arrive as plain strings: those get the step's own text.
export function messageOr(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}
