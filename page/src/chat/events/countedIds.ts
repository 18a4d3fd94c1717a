// Ids of NEW_MESSAGE events already counted as unread, so a message delivered twice counts once.
export const COUNTED_LIMIT = 500;
export const COUNTED_TRIM = 250;

export interface CountedIds {
  /** Adds the id; false when it was already there. */
  add(id: string): boolean;
  size(): number;
  has(id: string): boolean;
}

export function createCountedIds(limit = COUNTED_LIMIT, trim = COUNTED_TRIM): CountedIds {
  const ids = new Set<string>();
  return {
    add(id) {
      if (ids.has(id)) return false;
      ids.add(id);
      if (ids.size > limit) {
        let dropped = 0;
        for (const old of ids) {
          if (dropped++ >= trim) break;
          ids.delete(old);
        }
      }
      return true;
    },
    size: () => ids.size,
    has: (id) => ids.has(id),
  };
}
