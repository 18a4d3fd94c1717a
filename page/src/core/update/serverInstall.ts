// The community server's self-update: ask it to update and restart, then watch its
// reported version until it changes or ten minutes have passed.
import type { ServerUpdateStatus } from "../store/types";

export const SERVER_POLL_MS = 5_000;
export const SERVER_UPDATE_DEADLINE_MS = 600_000;

export interface ServerInstallSteps {
  // The server's "currentVersion", or undefined when the status could not be read.
  readCurrentVersion(): Promise<string | undefined>;
  requestRestart(): Promise<Response>;
  setStatus(status: ServerUpdateStatus): void;
  pollMs?: number;
  deadlineMs?: number;
}

const IDLE: ServerUpdateStatus = { updating: false, doneVersion: null };

export async function runServerInstall(steps: ServerInstallSteps): Promise<void> {
  steps.setStatus({ updating: true, doneVersion: null });
  const before = await steps.readCurrentVersion();
  if (before === undefined) {
    // Without the version before, a restarted server could not be told from one that has
    // not restarted yet; nothing is asked of the server.
    console.warn("[updater] server install not started: its current version could not be read");
    steps.setStatus(IDLE);
    return;
  }
  try {
    const response = await steps.requestRestart();
    if (!response.ok) {
      steps.setStatus(IDLE);
      return;
    }
  } catch (error) {
    console.warn("[updater] server install failed:", error);
    steps.setStatus(IDLE);
    return;
  }

  await new Promise<void>((resolve) => {
    let finished = false;
    let poll: ReturnType<typeof setTimeout> | undefined;
    const finish = (status: ServerUpdateStatus) => {
      if (finished) return;
      finished = true;
      clearTimeout(poll);
      clearTimeout(deadline);
      steps.setStatus(status);
      resolve();
    };
    const deadline = setTimeout(() => finish(IDLE), steps.deadlineMs ?? SERVER_UPDATE_DEADLINE_MS);
    const schedule = () => {
      poll = setTimeout(async () => {
        // A failed poll (server still restarting) counts as no change.
        const current = await steps.readCurrentVersion().catch(() => undefined);
        if (finished) return;
        if (current !== undefined && current !== before) finish({ updating: false, doneVersion: current });
        else schedule();
      }, steps.pollMs ?? SERVER_POLL_MS);
    };
    schedule();
  });
}
