// A TCP relay in front of a server on 127.0.0.1 that a test can cut and restore: cut, the
// port refuses connections and every open one is dropped, as when the server is gone; restored,
// it relays again on the same port.
import { createConnection, createServer } from "node:net";

export async function startCutOff(targetPort) {
  const open = new Set();
  let listener = null;
  let port = 0;

  const listen = () =>
    new Promise((resolve, reject) => {
      listener = createServer((client) => {
        const upstream = createConnection({ host: "127.0.0.1", port: targetPort });
        open.add(client).add(upstream);
        const drop = () => {
          client.destroy();
          upstream.destroy();
          open.delete(client);
          open.delete(upstream);
        };
        client.on("error", drop).on("close", drop);
        upstream.on("error", drop).on("close", drop);
        client.pipe(upstream).pipe(client);
      });
      listener.once("error", reject);
      listener.listen(port, "127.0.0.1", () => {
        port = listener.address().port;
        resolve();
      });
    });

  await listen();
  return {
    get url() {
      return `http://127.0.0.1:${port}`;
    },
    async cut() {
      const closing = new Promise((resolve) => listener.close(resolve));
      for (const socket of open) socket.destroy();
      open.clear();
      await closing;
    },
    restore: listen,
    close() {
      return this.cut().catch(() => {});
    },
  };
}
