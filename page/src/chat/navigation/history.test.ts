import { describe, expect, it } from "vitest";
import { initialHistory, moveHistory, recordPlace, SETTLE_LIMIT_MS, type HistoryState, type Place } from "./history";

const A = "https://a.example";
const B = "https://b.example";
const at = (serverUrl: string | null, channelId: string | null): Place => ({ serverUrl, channelId });

function walk(places: Place[]): HistoryState {
  return places.slice(1).reduce((state, place) => recordPlace(state, place, true, 0), initialHistory(places[0]!));
}

describe("recording places", () => {
  it("appends new places and ignores a repeat of the current one", () => {
    const state = walk([at(A, "1"), at(A, "2"), at(A, "2"), at(null, null)]);
    expect(state.entries).toEqual([at(A, "1"), at(A, "2"), at(null, null)]);
    expect(state.index).toBe(2);
  });

  it("drops the forward entries when a new place follows a move back", () => {
    let state = walk([at(A, "1"), at(A, "2"), at(B, "9")]);
    state = moveHistory(state, -1, () => true, 0)!.state;
    state = recordPlace(state, at(A, "2"), true, 0);
    state = recordPlace(state, at(A, "3"), true, 0);
    expect(state.entries).toEqual([at(A, "1"), at(A, "2"), at(A, "3")]);
    expect(state.index).toBe(2);
  });
});

describe("moving", () => {
  it("moves by one and stops at both ends", () => {
    const state = walk([at(A, "1"), at(B, "2")]);
    expect(moveHistory(state, 1, () => true, 0)).toBeNull();
    const back = moveHistory(state, -1, () => true, 0)!;
    expect(back.target).toEqual(at(A, "1"));
    expect(back.selectChannel).toBe(true);
    expect(moveHistory(back.state, -1, () => true, 0)).toBeNull();
  });

  it("settles on a server whose channel is not listed yet, recording nothing meanwhile", () => {
    const state = walk([at(A, "1"), at(B, "2")]);
    const back = moveHistory(state, -1, () => false, 1_000)!;
    expect(back.selectChannel).toBe(false);
    expect(back.state.settling).toEqual({ serverUrl: A, channelId: "1", until: 1_000 + SETTLE_LIMIT_MS });
    const waiting = recordPlace(back.state, at(A, null), true, 1_500);
    expect(waiting).toBe(back.state);
    const over = recordPlace(waiting, at(A, "1"), true, 2_000);
    expect(over.settling).toBeNull();
    expect(over.entries).toHaveLength(2);
    expect(over.index).toBe(0);
  });

  it("ends the settling of a server without channels", () => {
    const back = moveHistory(walk([at(A, "1"), at(B, "2")]), -1, () => false, 0)!;
    const over = recordPlace(back.state, at(A, null), false, 10);
    expect(over.settling).toBeNull();
    expect(over.entries).toHaveLength(2);
  });

  it("stops settling after five seconds and records again", () => {
    const back = moveHistory(walk([at(A, "1"), at(B, "2")]), -1, () => false, 0)!;
    const later = recordPlace(back.state, at(A, "7"), true, SETTLE_LIMIT_MS);
    expect(later.settling).toBeNull();
    expect(later.entries).toEqual([at(A, "1"), at(A, "7")]);
  });
});
