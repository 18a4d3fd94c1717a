// Starts the real host once and prints what it says of its call engine, as one JSON line:
// {"available": bool, "reason": text or null}. A host without the command is unavailable too.
// The host is ended before the probe does: one left running would hold the caller's output open.
import { call, withHost } from "./pageSteps.mjs";

await withHost(async (session) => {
  const answer = await call(session, "plugin:voice|engine_available", {});
  const value = answer.value ?? { available: false, reason: `the host has no call engine: ${answer.error}` };
  console.log(JSON.stringify({ available: value.available === true, reason: value.reason ?? null }));
});
