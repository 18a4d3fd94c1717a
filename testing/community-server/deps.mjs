// Packages come from the page's installed node_modules; the server has none of its own.
import { createRequire } from "node:module";

const require = createRequire(new URL("../../page/package.json", import.meta.url));

export const { WebSocketServer, WebSocket } = require("ws");
