// Starts the real host once and prints what it says of its call engine, as one JSON line:
// {"available": bool, "reason": text or null}. A host without the command is unavailable too.
import { call } from "./pageSteps.mjs";
import { startHostSession } from "./webdriver.mjs";

const session = await startHostSession(process.env.LUMETTA_BINARY);
try {
  const answer = await call(session, "plugin:voice|engine_available", {});
  const value = answer.value ?? { available: false, reason: `the host has no call engine: ${answer.error}` };
  console.log(JSON.stringify({ available: value.available === true, reason: value.reason ?? null }));
} finally {
  await session.close();
}
