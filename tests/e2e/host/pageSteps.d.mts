// Types for the page's end-to-end tests that drive the real host.
import type { HostSession } from "./webdriver.mjs";
import type { CommunityServer } from "../../../testing/community-server/server.mjs";

export function waitUntil<T>(what: string, check: () => T | Promise<T>, timeoutMs?: number): Promise<T>;
export function call(session: HostSession, name: string, args?: Record<string, unknown>): Promise<{ value?: any; error?: unknown }>;
export function present(session: HostSession, selector: string): Promise<boolean>;
export function click(session: HostSession, name: string, scope?: string): Promise<boolean>;
export function step(session: HostSession, what: string, action: (session: HostSession) => unknown, timeoutMs?: number): Promise<void>;
export function saveScreenshot(session: HostSession, name: string): Promise<void>;
export function onboardAndJoin(session: HostSession, community: CommunityServer, username: string): Promise<void>;
