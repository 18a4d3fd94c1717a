// Test support: the local community server of one file of route tests, started as the file loads
// with the users its tests act as already signed in, and closed after the file's tests.
import { afterAll } from "vitest";
import { startCommunityServer, type CommunityServer, type TestUser } from "../../../../../testing/community-server/server.mjs";

export type { CommunityServer, TestUser };

type UserOptions = Parameters<CommunityServer["chat"]["createUser"]>[0];

export interface RouteServer<Name extends string> {
  server: CommunityServer;
  users: Record<Name, TestUser>;
  /** The id of the text channel a fresh server starts with. */
  general: string;
}

export async function startRouteServer<Name extends string = never>(
  users: Record<Name, UserOptions> = {} as Record<Name, UserOptions>,
  options?: Parameters<typeof startCommunityServer>[0],
): Promise<RouteServer<Name>> {
  const server = await startCommunityServer(options);
  afterAll(() => server.close());
  // Made in the order given: the member list and the audit log keep that order.
  const signedIn = Object.fromEntries(Object.entries<UserOptions>(users).map(([name, user]) => [name, server.chat.createUser(user)]));
  const general = (server.chat.model.channels as { id: string; name: string }[]).find((c) => c.name === "general")!.id;
  return { server, users: signedIn as Record<Name, TestUser>, general };
}
