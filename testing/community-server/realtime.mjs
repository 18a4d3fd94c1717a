// "/ws?token=": one JSON text frame per event; HEARTBEAT is answered with HEARTBEAT_ACK.
import { WebSocketServer } from "./deps.mjs";

export function createRealtime({ auth, faults, onClientFrame, onOpen = () => {}, onClose = () => {} }) {
  const wss = new WebSocketServer({ noServer: true });
  const clients = new Set(); // { ws, publicKey, token }
  let silent = false;
  let refuseNext = 0;
  const upgradeTokens = []; // the token text of every upgrade, as the address carried it

  function refuse(socket, status, text) {
    socket.write(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    socket.destroy();
  }

  function handleUpgrade(req, socket, head, url) {
    faults.count("GET /ws");
    const token = url.searchParams.get("token");
    upgradeTokens.push(token);
    const publicKey = auth.tokenOwner(token);
    if (!publicKey) return refuse(socket, 401, "Unauthorized");
    if (refuseNext > 0) {
      refuseNext -= 1;
      return refuse(socket, 503, "Service Unavailable");
    }
    wss.handleUpgrade(req, socket, head, (ws) => {
      const client = { ws, publicKey, token };
      clients.add(client);
      const drop = () => {
        if (clients.delete(client)) onClose(client);
      };
      ws.on("close", drop);
      ws.on("error", drop);
      ws.on("message", (data, isBinary) => {
        if (isBinary) return;
        let frame;
        try {
          frame = JSON.parse(data.toString("utf8"));
        } catch {
          return;
        }
        if (!frame || typeof frame.type !== "string") return;
        faults.count(`WS ${frame.type}`);
        if (silent) return;
        if (frame.type === "HEARTBEAT") ws.send(JSON.stringify({ type: "HEARTBEAT_ACK" }));
        else onClientFrame(client, frame);
      });
      onOpen(client);
    });
  }

  const open = (publicKey) => [...clients].filter((c) => !publicKey || c.publicKey === publicKey);

  return {
    handleUpgrade,
    /** Sends a frame to every socket, or to those of one key. */
    push(frame, publicKey) {
      const text = typeof frame === "string" ? frame : JSON.stringify(frame);
      for (const c of open(publicKey)) c.ws.send(text);
    },
    /** 1000 and 1001 close cleanly; 1006 cuts the connection without a close frame. */
    closeSockets(code = 1006, publicKey) {
      for (const c of open(publicKey)) {
        if (code === 1006) c.ws.terminate();
        else c.ws.close(code);
      }
    },
    /** A silent server neither answers heartbeats nor handles client frames. */
    setSilent(flag) {
      silent = flag;
    },
    /** The next `n` upgrades with a valid token are refused before the socket opens. */
    refuseUpgrades(n) {
      refuseNext = n;
    },
    sockets: (publicKey) => open(publicKey).length,
    upgradeTokens: () => [...upgradeTokens],
    close() {
      for (const c of clients) c.ws.terminate();
      wss.close();
    },
  };
}
