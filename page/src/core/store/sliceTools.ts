import type { StateCreator } from "zustand";
import type { AppState } from "./appStore";

export type Slice<T> = StateCreator<AppState, [], [], T>;

// Answers the state itself when the member is unchanged, so nothing is notified.
export function change<K extends keyof AppState>(state: AppState, key: K, next: AppState[K]): AppState | Partial<AppState> {
  return Object.is(state[key], next) ? state : ({ [key]: next } as Partial<AppState>);
}

// The map with one key set, or the same map when the value is already there.
export function putKey<V>(map: Record<string, V>, key: string, value: V): Record<string, V> {
  return Object.hasOwn(map, key) && Object.is(map[key], value) ? map : { ...map, [key]: value };
}

export function dropKey<V>(map: Record<string, V>, key: string): Record<string, V> {
  if (!Object.hasOwn(map, key)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

// Replaces one element of a list by key, or answers the same list when it is absent or unchanged.
export function mapOne<T>(list: T[], match: (item: T) => boolean, update: (item: T) => T): T[] {
  const index = list.findIndex(match);
  if (index < 0) return list;
  const updated = update(list[index]!);
  if (updated === list[index]) return list;
  const next = list.slice();
  next[index] = updated;
  return next;
}

// Shallow merge that keeps the object when every given field already has its value.
export function merged<T extends object>(item: T, fields: Partial<T>): T {
  const keys = Object.keys(fields) as (keyof T)[];
  if (keys.every((key) => Object.is(item[key], fields[key]))) return item;
  return { ...item, ...fields };
}
