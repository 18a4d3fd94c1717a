// Prints, as JSON, the message-cache calls the page makes, built by the page's own code: its
// schema, its insert and select statements, and the parameter rows of a page of 50 messages of
// history. bench_local_db replays them. node bench/local_db_calls.mjs > calls.json
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const pageDir = join(root, "page");
const requireFromPage = createRequire(join(pageDir, "package.json"));
const { createServer } = await import(pathToFileURL(requireFromPage.resolve("vite")).href);
const vite = await createServer({ root: pageDir, configFile: false, logLevel: "error", appType: "custom", server: { middlewareMode: true, hmr: false } });
try {
  const sql = await vite.ssrLoadModule("/src/core/localStore/sql.ts");
  const rows = await vite.ssrLoadModule("/src/core/localStore/rows.ts");
  const server = "https://chat.example.org";
  const channel = "1042";
  const message = (i) => ({
    id: 900_000 + i,
    content: `Message ${i}: ` + "a plain line of chat about the evening's match, with a link or two ".repeat(2),
    senderId: "x7Qm4sKpL0c2T9vWbYfRzA1nE5hJ8uGdOi3MqPk6Vw0",
    senderName: i % 3 ? "bob" : "alice",
    timestamp: new Date(Date.UTC(2031, 3, 2, 8, 0, i)).toISOString(),
    reactions: i % 5 ? null : [{ emoji: "👍", users: ["alice", "bob"] }],
  });
  const params = (m) => rows.rowValues(rows.messageToRow(server, channel, m));
  process.stdout.write(
    JSON.stringify({
      schema: sql.SCHEMA_SQL,
      insert: sql.INSERT_MESSAGE_SQL,
      select: sql.SELECT_MESSAGES_SQL,
      server,
      channel,
      page: Array.from({ length: 50 }, (_, i) => params(message(i))),
      single: params(message(50)),
    }),
  );
} finally {
  await vite.close();
}
