// Test support: the `ws` client as the page's WebSocket, recording when sockets are made,
// open and close, so tests can check reconnect delays against real servers.
import { WebSocket as NodeWebSocket } from "ws";

export interface SocketRecord {
  socket: RecordingSocket;
  createdAt: number;
  openedAt: number | null;
  closedAt: number | null;
  closeCode: number | null;
}

export const records: SocketRecord[] = [];

export class RecordingSocket extends NodeWebSocket {
  constructor(url: string) {
    super(url);
    const record: SocketRecord = { socket: this, createdAt: performance.now(), openedAt: null, closedAt: null, closeCode: null };
    records.push(record);
    this.addEventListener("open", () => {
      record.openedAt = performance.now();
    });
    this.addEventListener("close", (event) => {
      record.closedAt = performance.now();
      record.closeCode = event.code;
    });
    // A refused upgrade is reported as an error before the close; the page ignores it.
    this.addEventListener("error", () => {});
  }
}

export const openSockets = () => records.filter((r) => r.socket.readyState === NodeWebSocket.OPEN).length;

export async function waitFor(condition: () => boolean, timeoutMs = 5_000, what = "condition"): Promise<void> {
  const start = performance.now();
  while (!condition()) {
    if (performance.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
}
