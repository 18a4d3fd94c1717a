// Request counting and forced answers, so tests can stage slow or failing servers.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function matches(rule, key) {
  return rule.route.endsWith("*") ? key.startsWith(rule.route.slice(0, -1)) : rule.route === key;
}

export function createFaults() {
  const counts = new Map();
  let rules = [];

  return {
    /** Counts one request under "METHOD /path". */
    count(key) {
      counts.set(key, (counts.get(key) ?? 0) + 1);
    },
    requests(key) {
      return counts.get(key) ?? 0;
    },
    resetCounts() {
      counts.clear();
    },
    /**
     * The next `times` requests matching `route` ("POST /auth/verify", or a prefix ending in
     * "*") wait `delayMs`, then answer `status` with `body` when a status is given.
     */
    force(route, { status, body, delayMs = 0, times = Infinity } = {}) {
      rules.push({ route, status, body, delayMs, left: times });
    },
    clear() {
      rules = [];
    },
    /** Applies the first matching rule; true when it answered the request itself. */
    async apply(key, answer) {
      const rule = rules.find((r) => r.left > 0 && matches(r, key));
      if (!rule) return false;
      rule.left -= 1;
      if (rule.delayMs > 0) await sleep(rule.delayMs);
      if (rule.status === undefined) return false;
      answer(rule.status, rule.body ?? { error: `forced status ${rule.status}` });
      return true;
    },
  };
}
