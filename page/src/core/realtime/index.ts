export { DEFAULT_WS_TIMING, backoffDelay, wsTiming, type WsTiming } from "./timing";
export { connectServerSocket } from "./connection";
export { subscribeServerSocket, sendSocketMessage, onSocketReconnect } from "./subscriptions";
export { useServerSocket, useSocketReconnect } from "./hooks";
export { probeAllServers } from "./probe";
export type { SocketHandler, SocketMessage, SocketRef } from "./servers";
export { isServerReachable, useServerReachable } from "./reachability";
