// A stand-in for the host's call engine behind the bridge: it records every command, answers
// from a table, and lets a test send the engine's events.
import type { HostVoiceBridge, HostVoiceEvent } from "../hostVoiceBridge";

type Answer = (args: Record<string, unknown> | undefined) => unknown;

export function fakeHostBridge(answers: Record<string, Answer> = {}) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const handlers = new Set<(event: HostVoiceEvent) => void>();
  const table: Record<string, Answer> = {
    connect: () => ({ identity: "me", participants: [] }),
    publish_microphone: () => ({ sid: "TR_me" }),
    stats: () => ({}),
    ...answers,
  };
  const bridge: HostVoiceBridge = {
    async invoke<T>(command: string, args?: Record<string, unknown>) {
      calls.push([command, args]);
      const answer = table[command];
      return (answer ? await answer(args) : null) as T;
    },
    async listen(handler) {
      handlers.add(handler);
      return () => void handlers.delete(handler);
    },
  };
  return {
    bridge,
    calls,
    /** The commands sent, without the statistics polls. */
    commands: () => calls.filter(([name]) => name !== "stats"),
    named: (name: string) => calls.filter(([command]) => command === name).map(([, args]) => args),
    emit: (event: HostVoiceEvent) => {
      for (const handler of [...handlers]) handler(event);
    },
    listening: () => handlers.size,
    answer: (command: string, answer: Answer) => void (table[command] = answer),
  };
}
