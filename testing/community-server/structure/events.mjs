// Fan-out of real-time events: to every member, to those who can see a channel, to those
// holding a permission, or to one member. Sockets of people who are not members get nothing.
export function createBroadcast(model, realtime) {
  const each = (filter, frameFor) => {
    for (const key of model.members.keys()) {
      if (!filter(key)) continue;
      const frame = frameFor(key);
      if (frame) realtime.push(frame, key);
    }
  };
  return {
    all(frame, except = null) {
      each((key) => key !== except, () => frame);
    },
    // `frameFor(key)` lets each viewer get the channel as they see it (their access level).
    channel(channel, frameFor, viewers = null) {
      each((key) => (viewers ? viewers.has(key) : model.canSee(key, channel)), frameFor);
    },
    permission(permission, frame) {
      each((key) => model.hasPermission(key, permission), () => frame);
    },
    to(key, frame) {
      realtime.push(frame, key);
    },
  };
}

/** Who can see a channel now; taken before a change that hides it, to tell them it went. */
export function viewersOf(model, channel) {
  return new Set([...model.members.keys()].filter((key) => model.canSee(key, channel)));
}
