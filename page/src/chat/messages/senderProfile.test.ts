import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, expect, test } from "vitest";
import { configureApiClient, fetchUserProfile } from "../../core/api";
import { useMemberProfile } from "./senderProfile";
import { resetStores, SERVER } from "./testing/fixtures";
import { serveApi } from "./testing/viewHarness";

afterEach(() => {
  cleanup();
  configureApiClient(null);
  resetStores();
});

test("a sender's profile already in memory shows on the first render, without a second one", async () => {
  const sender = "in-memory".padEnd(43, "M");
  serveApi((_method, path) => (path === `/users/${sender}` ? { username: "olga", nickname: "Olga P." } : {}));
  await fetchUserProfile(SERVER, sender);
  let renders = 0;
  const { result } = renderHook(() => {
    renders += 1;
    return useMemberProfile(SERVER, sender, null);
  });
  expect(result.current).toMatchObject({ displayName: "Olga P.", username: "olga", member: null });
  await act(async () => {});
  expect(renders).toBe(1);
});
