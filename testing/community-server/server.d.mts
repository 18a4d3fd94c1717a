// Types for the tests that start the server in-process.
import type { IncomingMessage } from "node:http";

export interface RouteContext {
  req: IncomingMessage;
  url: URL;
  params: Record<string, string>;
  body: any;
  raw: Buffer;
  publicKey: string | null;
}

export type RouteHandler = (context: RouteContext) => Promise<[number, unknown]>;

export interface Router {
  add(method: string, path: string, handler: RouteHandler, options?: { auth?: boolean }): void;
}

export interface ForceOptions {
  status?: number;
  body?: unknown;
  delayMs?: number;
  times?: number;
}

export interface CommunityServer {
  url: string;
  port: number;
  router: Router;
  requests(key: string): number;
  resetCounts(): void;
  force(route: string, options?: ForceOptions): void;
  clearFaults(): void;
  issueToken(publicKey: string): string;
  revokeTokens(publicKey?: string): void;
  tokenOwner(token: string | null): string | null;
  user(publicKey: string): Record<string, unknown> | null;
  setUser(publicKey: string, profile: Record<string, unknown>): void;
  push(frame: unknown, publicKey?: string): void;
  closeSockets(code?: 1000 | 1001 | 1006, publicKey?: string): void;
  setSilent(flag: boolean): void;
  refuseUpgrades(n: number): void;
  sockets(publicKey?: string): number;
  clientFrames: { publicKey: string; frame: { type: string; [key: string]: unknown } }[];
  close(): Promise<void>;
}

export function startCommunityServer(options?: {
  port?: number;
  now?: () => number;
  challengeTtlMs?: number;
  extraOrigins?: string[];
}): Promise<CommunityServer>;
