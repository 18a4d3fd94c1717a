// A small WebDriver client for WebKitWebDriver driving the real host.
import { spawn } from "node:child_process";
import { createServer } from "node:net";

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

// No driver command may wait for ever: a page that stops answering (a script that never
// returns, a screenshot the window never draws) fails the step that asked, by name.
export const COMMAND_TIMEOUT_MS = 90_000;

async function request(base, method, path, body, timeoutMs = COMMAND_TIMEOUT_MS) {
  let response;
  let json;
  try {
    response = await fetch(base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    json = await response.json();
  } catch (error) {
    if (error?.name === "TimeoutError") throw new Error(`${method} ${path}: no answer from the driver within ${timeoutMs / 1000} s`);
    throw error;
  }
  if (!response.ok) {
    throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
  }
  return json.value;
}

const MODIFIERS = { Control: "\uE009", Shift: "\uE008", Enter: "\uE007", Escape: "\uE00C", Backspace: "\uE003", Tab: "\uE004" };

function keyActions(sequence) {
  const held = [];
  const actions = [];
  for (const key of sequence) {
    const value = MODIFIERS[key] ?? key;
    if (key === "Control" || key === "Shift") {
      actions.push({ type: "keyDown", value });
      held.push(value);
      continue;
    }
    actions.push({ type: "keyDown", value }, { type: "keyUp", value });
  }
  for (const value of held.reverse()) actions.push({ type: "keyUp", value });
  return actions;
}

// Starts WebKitWebDriver and a session on the host binary; the host runs with automation on and
// with `env` added to this process's environment.
export async function startHostSession(binary, { env = {} } = {}) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, ...env, LUMETTA_AUTOMATION: "1" },
    stdio: ["ignore", "inherit", "inherit"],
  });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      await request(base, "GET", "/status");
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  const session = await request(base, "POST", "/session", {
    capabilities: {
      alwaysMatch: { "webkitgtk:browserOptions": { binary, args: [] } },
    },
  });
  const id = session.sessionId;
  const s = `/session/${id}`;
  return {
    // Runs an async script in the page; the script calls arguments[arguments.length - 1] with its result.
    executeAsync: (script, args = []) => request(base, "POST", `${s}/execute/async`, { script, args }),
    execute: (script, args = []) => request(base, "POST", `${s}/execute/sync`, { script, args }),
    url: () => request(base, "GET", `${s}/url`),
    // The window's content as base64 PNG.
    screenshot: (timeoutMs) => request(base, "GET", `${s}/screenshot`, undefined, timeoutMs),
    // Real key presses: each item is a key value; "Control" is held while the keys after it go.
    keys: (sequence) => request(base, "POST", `${s}/actions`, { actions: [{ type: "key", id: "keyboard", actions: keyActions(sequence) }] }),
    // A real mouse click at a point of the viewport (the browser hit-tests it).
    clickAt: (x, y, button = 0) =>
      request(base, "POST", `${s}/actions`, {
        actions: [
          {
            type: "pointer",
            id: "mouse",
            parameters: { pointerType: "mouse" },
            actions: [
              { type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport", duration: 0 },
              { type: "pointerDown", button },
              { type: "pointerUp", button },
            ],
          },
        ],
      }),
    setScriptTimeout: (ms) => request(base, "POST", `${s}/timeouts`, { script: ms }),
    // Scripts run in the frame element `selector` finds in the current document; null: the top frame.
    switchToFrame: async (selector) => {
      const id =
        selector === null ? null : await request(base, "POST", `${s}/element`, { using: "css selector", value: selector });
      return request(base, "POST", `${s}/frame`, { id });
    },
    // The driver's process; the host it started is its child.
    driverPid: driver.pid,
    close: async () => {
      try {
        await request(base, "DELETE", s);
      } catch {}
      driver.kill();
    },
  };
}
