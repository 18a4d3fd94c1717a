import { describe, expect, test } from "vitest";
import type { Friend } from "../../core/store/appStore";
import { mergeFriendRows, type ServerFriendRows } from "./friendMerge";

const row = (since: string, box: string | null = "box-a") => ({ publicKey: "k", username: "kim", pfp: "", encryptionPublicKey: box, since });
const held = (relay: string): Friend => ({
  publicKey: "k",
  username: "old name",
  pfp: "",
  encryptionPublicKey: "box-old",
  relayServerUrl: relay,
  since: "2020-01-01T00:00:00.000Z",
  safetyNumberVerified: true,
  crossServerKeyMismatch: false,
});

describe("mergeFriendRows", () => {
  const cases: { name: string; results: ServerFriendRows[]; held: Friend[]; expect: Partial<Friend> | null }[] = [
    {
      name: "different box keys on two servers are flagged",
      results: [
        { serverUrl: "https://a", rows: [row("2024-01-01T00:00:00Z", "box-a")] },
        { serverUrl: "https://b", rows: [row("2024-02-01T00:00:00Z", "box-b")] },
      ],
      held: [],
      expect: { crossServerKeyMismatch: true, relayServerUrl: "https://a" },
    },
    {
      name: "equal keys are not flagged; a missing key does not count",
      results: [
        { serverUrl: "https://a", rows: [row("2024-03-01T00:00:00Z", "box-a")] },
        { serverUrl: "https://b", rows: [row("2024-02-01T00:00:00Z", "box-a")] },
        { serverUrl: "https://c", rows: [row("2024-04-01T00:00:00Z", null)] },
      ],
      held: [],
      expect: { crossServerKeyMismatch: false, relayServerUrl: "https://b" },
    },
    {
      name: "equal times pick the URL that sorts first",
      results: [
        { serverUrl: "https://zeta", rows: [row("2024-01-01T00:00:00Z")] },
        { serverUrl: "https://alpha", rows: [row("2024-01-01T00:00:00.000Z")] },
      ],
      held: [],
      expect: { relayServerUrl: "https://alpha" },
    },
    {
      name: "a held friend whose relay is unreachable stays unchanged",
      results: [
        { serverUrl: "https://a", rows: null },
        { serverUrl: "https://b", rows: [row("2019-01-01T00:00:00Z", "box-b")] },
      ],
      held: [held("https://a")],
      expect: null,
    },
    {
      name: "a null box key becomes empty and both flags start false",
      results: [{ serverUrl: "https://a", rows: [row("2024-01-01T00:00:00Z", null)] }],
      held: [held("https://a")],
      expect: { encryptionPublicKey: "", safetyNumberVerified: false, crossServerKeyMismatch: false, username: "kim" },
    },
  ];
  test.each(cases)("$name", ({ results, held: list, expect: wanted }) => {
    const added = mergeFriendRows(results, list);
    if (wanted === null) expect(added).toEqual([]);
    else expect(added[0]).toMatchObject(wanted);
  });
});
