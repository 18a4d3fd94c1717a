import { expect, it } from "vitest";
import type { ServerEntry } from "../../identity";
import { loadedServerUrl } from "./useLoadedServer";

const A = "https://a.example";
const B = "https://b.example";
const servers = (extra: Partial<ServerEntry> = {}): ServerEntry[] => [
  { id: "a", name: "A", url: A, ...extra },
  { id: "b", name: "B", url: B },
];

it.each<[string, string | null, string | null, ServerEntry[], string | null]>([
  ["the active server", A, null, servers(), A],
  ["the server active before the direct messages", null, A, servers(), A],
  ["none after being kicked from it", null, A, servers({ kicked: true }), null],
  ["none while its join is pending", null, A, servers({ pending: true }), null],
  ["none once it left the list", null, "https://gone.example", servers(), null],
  ["none before any server was opened", null, null, servers(), null],
  ["not an active server that is no longer joined", A, null, servers({ kicked: true }), null],
])("loads %s", (_name, active, last, list, expected) => {
  expect(loadedServerUrl(active, last, list)).toBe(expected);
});
