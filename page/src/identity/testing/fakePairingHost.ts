// A stand-in for the host's bridge object in the pairing tests: event subscriptions go
// through "plugin:event|listen" as with the real host, every call is recorded in order, and
// the test fires host events and decides when and how "lan_pairing_start" answers.
import type { HostBridgeObject } from "../../core/hostObject";

interface Deferred {
  token: string;
  resolve(info: { host: string; port: number }): void;
  reject(error: string): void;
}

export interface FakePairingHost {
  // "listen:<event>", "unlisten:<event>", or the command name.
  log: string[];
  startArgs: Array<Record<string, unknown>>;
  // Starts still waiting for their answer, oldest first.
  pendingStarts: Deferred[];
  // When set, "lan_pairing_start" answers at once: an address, or a rejection text.
  startAnswer: { host: string; port: number } | string | null;
  failListen: string | null;
  fire(event: string, payload: unknown): void;
  listening(): string[];
  reset(): void;
}

export function createFakePairingHost(): FakePairingHost {
  const callbacks = new Map<number, (data: unknown) => void>();
  const subscriptions = new Map<number, { event: string; handler: number }>();
  let nextId = 1;

  const host: FakePairingHost = {
    log: [],
    startArgs: [],
    pendingStarts: [],
    startAnswer: { host: "192.168.1.20", port: 40111 },
    failListen: null,
    fire(event, payload) {
      for (const [eventId, subscription] of subscriptions) {
        if (subscription.event === event) callbacks.get(subscription.handler)?.({ event, id: eventId, payload });
      }
    },
    listening: () => [...subscriptions.values()].map((subscription) => subscription.event),
    reset() {
      host.log = [];
      host.startArgs = [];
      host.pendingStarts = [];
      host.startAnswer = { host: "192.168.1.20", port: 40111 };
      host.failListen = null;
      callbacks.clear();
      subscriptions.clear();
    },
  };

  async function run(command: string, args: Record<string, unknown>): Promise<unknown> {
    switch (command) {
      case "plugin:event|listen": {
        const event = String(args.event);
        host.log.push(`listen:${event}`);
        if (host.failListen === event) throw `cannot listen to ${event}`;
        const eventId = nextId++;
        subscriptions.set(eventId, { event, handler: Number(args.handler) });
        return eventId;
      }
      case "plugin:event|unlisten": {
        const subscription = subscriptions.get(Number(args.eventId));
        host.log.push(`unlisten:${subscription?.event ?? "?"}`);
        subscriptions.delete(Number(args.eventId));
        return null;
      }
      case "lan_pairing_start": {
        host.log.push(command);
        host.startArgs.push(args);
        const answer = host.startAnswer;
        if (typeof answer === "string") throw answer;
        if (answer) return answer;
        return new Promise((resolve, reject) =>
          host.pendingStarts.push({ token: String(args.token), resolve, reject }),
        );
      }
      case "lan_pairing_stop":
        host.log.push(command);
        return null;
      default:
        throw `Command ${command} not found`;
    }
  }

  const bridge: HostBridgeObject = {
    invoke: (command, args = {}) => run(command, args),
    transformCallback(callback) {
      const id = nextId++;
      callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    metadata: { currentWindow: { label: "main" } },
  };
  window.__LUMETTA_HOST__ = bridge;
  return host;
}
