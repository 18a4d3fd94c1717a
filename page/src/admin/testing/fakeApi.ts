// A stand-in for the API client in component tests: answers by "METHOD /path" and records
// every call with its body. Install with
//   vi.mock("../../core/api", async () => (await import("../testing/fakeApi")).apiModule);
type Answer = { status?: number; body?: unknown } | ((body: unknown) => { status?: number; body?: unknown }) | Error;

const answers = new Map<string, Answer[]>();
export const calls: { key: string; body: unknown }[] = [];

/** Answers `key` with `answer`; several answers are used in turn, the last one repeats. */
export function answer(key: string, ...list: Answer[]) {
  answers.set(key, list);
}

export function resetFakeApi() {
  answers.clear();
  calls.length = 0;
}

export const callsTo = (key: string) => calls.filter((c) => c.key === key);

async function apiFetch(_server: string, path: string, init: RequestInit = {}): Promise<Response> {
  const key = `${init.method ?? "GET"} ${path}`;
  const body = typeof init.body === "string" ? (JSON.parse(init.body) as unknown) : undefined;
  calls.push({ key, body });
  const list = answers.get(key);
  if (!list) return new Response(JSON.stringify({ error: "Not found" }), { status: 404 });
  const next = list.length > 1 ? list.shift()! : list[0];
  if (next instanceof Error) throw next;
  const { status = 200, body: reply = { ok: true } } = typeof next === "function" ? next(body) : next;
  return new Response(reply === undefined ? "" : JSON.stringify(reply), { status });
}

export const apiModule = { apiFetch, apiFetchRaw: apiFetch };
