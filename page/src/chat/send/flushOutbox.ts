// Retrying what waits in the outbox: oldest first, one entry at a time, skipping entries that
// are being sent right now; one flush per identity and server at a time.
import { runAttempt } from "./attempt";
import { quietly, sendDeps } from "./deps";
import { claimInFlight, releaseInFlight } from "./inFlight";
import { readSendEntry, type Sender } from "./payload";
import { unregisterRetry } from "./retryRegistry";

const running = new Set<string>();

export async function flushOutbox(sender: Sender, serverUrl: string): Promise<void> {
  const key = `${sender.publicKey}\u0000${serverUrl}`;
  if (running.has(key)) return;
  running.add(key);
  try {
    const entries = (await quietly(sendDeps().local.listOutbox(sender.publicKey, serverUrl))) ?? [];
    for (const listed of entries) {
      // An entry that does not read as a message stays where it is; nothing here can send it.
      const entry = readSendEntry(listed);
      if (!entry || !claimInFlight(sender.publicKey, entry.localId)) continue;
      try {
        const error = await runAttempt(sender, { entry });
        if (error === null) unregisterRetry(entry.payload.tempId);
      } finally {
        releaseInFlight(sender.publicKey, entry.localId);
      }
    }
  } finally {
    running.delete(key);
  }
}
