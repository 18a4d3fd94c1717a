// The server's record of changes, shared by every family that acts: newest entries last.
export function auditLog(shared, now) {
  shared.audit ??= {
    entries: [],
    nextId: 1,
    record({ activityName, actor, target, reason, metadata }) {
      const entry = {
        id: `a${this.nextId++}`,
        timestamp: new Date(now()).toISOString(),
        activityName,
        actor,
        ...(target ? { target } : {}),
        ...(reason ? { reason } : {}),
        ...(metadata ? { metadata } : {}),
      };
      this.entries.push(entry);
      return entry;
    },
  };
  return shared.audit;
}

/** {username, publicKey} of a member, for an entry's actor or target. */
export function person(model, key) {
  return { username: model.members.get(key)?.username, publicKey: key };
}
