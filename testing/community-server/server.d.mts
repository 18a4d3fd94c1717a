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
  add(method: string, path: string, handler: RouteHandler, options?: { auth?: boolean; maxBodyBytes?: number }): void;
}

export interface ForceOptions {
  status?: number;
  body?: unknown;
  delayMs?: number;
  times?: number;
}

/** Another user of the server, driven by a test. */
export interface TestUser {
  publicKey: string;
  token: string;
  sign(text: string): string;
  call(method: string, path: string, body?: unknown): Promise<{ status: number; body: any }>;
}

export type AccessLevel = "full" | "react" | "view";

/** The structure family's test controls (`server.chat`). */
export interface ChatControls {
  ownerToken: string;
  model: any;
  createUser(options?: { username?: string; role?: "owner" | "admin" | "member"; join?: boolean }): TestUser;
  setOwner(publicKey: string, profile?: { username?: string; pfp?: string | null }): void;
  admitMember(publicKey: string, profile?: { username?: string; pfp?: string | null }): void;
  setRequireApproval(flag: boolean): void;
  setSettings(fields: Record<string, unknown>): void;
  /** With the approver's key the approval and the default roles it gave are in the audit log. */
  approve(publicKey: string, approverKey?: string): boolean;
  deny(publicKey: string): boolean;
  kick(publicKey: string): void;
  ban(publicKey: string, reason?: string): void;
  setPermissions(role: "owner" | "admin" | "member", permissions: string[]): void;
  setStatus(publicKey: string, status: string): void;
  setChannelAccess(channelId: string, publicKey: string, level: AccessLevel | null): void;
  addEmoji(name: string, url: string): void;
  setRoles(roles: { id: string; name: string; color?: string; display?: string; permissions?: string[] }[]): void;
  setMemberRoles(publicKey: string, roleIds: string[]): void;
  setVoice(channelId: string, participants: string[], state?: { muted?: string[]; deafened?: string[] }): void;
  noteMessage(message: { channelId: string; senderId: string; mentionedPublicKeys?: string[] }): void;
  viewersOf(channelId: string): Set<string>;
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
  /** The token of every socket upgrade as its address carried it ("null" included). */
  upgradeTokens(): (string | null)[];
  clientFrames: { publicKey: string; frame: { type: string; [key: string]: unknown } }[];
  chat: ChatControls;
  /** Controls of route families added later, under their names. */
  [family: string]: unknown;
  close(): Promise<void>;
}

export function startCommunityServer(options?: {
  port?: number;
  now?: () => number;
  challengeTtlMs?: number;
  extraOrigins?: string[];
}): Promise<CommunityServer>;
