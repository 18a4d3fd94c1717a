// Friends, friend requests, blocking, the direct-message relay with its read state, and the
// activity side of presence (preferences, SET_ACTIVITY / CLEAR_ACTIVITY, the ACTIVITY heartbeat).
// Tests reach it as `server.friends`.
import { verify } from "node:crypto";
import { defineFamily } from "./families.mjs";
import { publicKeyObject } from "./auth.mjs";
import { HttpError } from "./http.mjs";

export const DM_PAGE_SIZE = 50;
// A sealed payload is at most 2,900 bytes; its envelope in base64 stays well under this.
const MAX_ENVELOPE_CHARS = 8_000;
const BASE64 = /^[A-Za-z0-9+/]+={0,2}$/;
const CATEGORIES = ["game", "app", "music", "music_track"];
const slotOf = (category) => (category === "music" || category === "music_track" ? "music" : "main");

function signatureValid(publicKey, text, signature) {
  if (typeof signature !== "string" || !/^[A-Za-z0-9_-]{86}$/.test(signature)) return false;
  try {
    return verify(null, Buffer.from(text, "utf8"), publicKeyObject(publicKey), Buffer.from(signature, "base64url"));
  } catch {
    return false;
  }
}

defineFamily("friends", ({ router, users, realtime, now, shared, onClientFrame }) => {
  const friendships = new Map(); // key → Map(other key → since)
  const requests = new Map(); // id → { id, requesterId, recipientId, createdAt }
  const blocked = new Map(); // key → Set(keys it blocked)
  const dms = []; // stored relay entries, in order
  const lastRead = new Map(); // "<me>\0<friend>" → id of the last entry read
  const activityPrefs = new Map(); // key → { enabled, categories, twoLines }
  const activities = new Map(); // key → { main, music }
  let serverEnabled = true;
  let nextRequestId = 1;
  let nextDmId = 1;

  const iso = () => new Date(now()).toISOString();

  function profile(key) {
    const member = shared.structure?.member(key);
    const user = users.get(key);
    return {
      username: member?.username ?? user?.username ?? `user-${key.slice(0, 6)}`,
      pfp: member?.pfp ?? user?.pfp ?? "",
      encryptionPublicKey: shared.structure?.encryptionKeyOf?.(key) ?? null,
    };
  }

  const known = (key) => (shared.structure ? shared.structure.isMember(key) : users.get(key) !== null);
  const friendsOf = (key) => {
    if (!friendships.has(key)) friendships.set(key, new Map());
    return friendships.get(key);
  };
  const areFriends = (a, b) => friendships.get(a)?.has(b) === true;
  const isBlockedBetween = (a, b) => blocked.get(a)?.has(b) === true || blocked.get(b)?.has(a) === true;

  function befriend(a, b) {
    const since = iso();
    friendsOf(a).set(b, since);
    friendsOf(b).set(a, since);
    return since;
  }

  function separate(a, b) {
    const had = areFriends(a, b);
    friendships.get(a)?.delete(b);
    friendships.get(b)?.delete(a);
    if (had) {
      realtime.push({ type: "FRIEND_REMOVED", publicKey: b }, a);
      realtime.push({ type: "FRIEND_REMOVED", publicKey: a }, b);
    }
  }

  function dropRequestsBetween(a, b) {
    for (const [id, request] of requests) {
      const between =
        (request.requesterId === a && request.recipientId === b) || (request.requesterId === b && request.recipientId === a);
      if (between) requests.delete(id);
    }
  }

  const requireKnown = (key) => {
    if (!known(key)) throw new HttpError(404, "User not found");
  };

  router.add("POST", "/friends/request", async ({ publicKey, body }) => {
    const recipient = body?.recipientPublicKey;
    if (typeof recipient !== "string" || recipient === "") return [400, { error: "recipientPublicKey is required" }];
    if (recipient === publicKey) return [400, { error: "You cannot befriend yourself" }];
    requireKnown(recipient);
    if (isBlockedBetween(publicKey, recipient)) return [403, { error: "You cannot send a request to this user" }];
    if (areFriends(publicKey, recipient)) return [409, { error: "Already friends" }];
    const open = [...requests.values()].find((r) => r.requesterId === publicKey && r.recipientId === recipient);
    if (open) return [200, { ...open }];
    const request = { id: String(nextRequestId++), requesterId: publicKey, recipientId: recipient, createdAt: iso() };
    requests.set(request.id, request);
    const me = profile(publicKey);
    realtime.push(
      {
        type: "FRIEND_REQUEST_RECEIVED",
        id: request.id,
        requesterId: publicKey,
        requesterUsername: me.username,
        requesterPfp: me.pfp,
        createdAt: request.createdAt,
      },
      recipient,
    );
    return [200, { ...request }];
  });

  router.add("GET", "/friends/requests", async ({ publicKey }) => {
    const incoming = [];
    const outgoing = [];
    for (const request of requests.values()) {
      if (request.recipientId === publicKey) {
        const them = profile(request.requesterId);
        incoming.push({
          id: request.id,
          requesterId: request.requesterId,
          requesterUsername: them.username,
          requesterPfp: them.pfp,
          requesterEncryptionPublicKey: them.encryptionPublicKey,
          createdAt: request.createdAt,
        });
      } else if (request.requesterId === publicKey) {
        const them = profile(request.recipientId);
        outgoing.push({
          id: request.id,
          recipientId: request.recipientId,
          recipientUsername: them.username,
          recipientPfp: them.pfp,
          recipientEncryptionPublicKey: them.encryptionPublicKey,
          createdAt: request.createdAt,
        });
      }
    }
    return [200, { incoming, outgoing }];
  });

  // Only the recipient answers a request.
  function ownRequest(publicKey, id) {
    const request = requests.get(id);
    if (!request || request.recipientId !== publicKey) throw new HttpError(404, "Request not found");
    return request;
  }

  router.add("POST", "/friends/requests/:id/accept", async ({ publicKey, params }) => {
    const request = ownRequest(publicKey, params.id);
    requests.delete(request.id);
    dropRequestsBetween(publicKey, request.requesterId);
    const since = befriend(publicKey, request.requesterId);
    const me = profile(publicKey);
    realtime.push(
      {
        type: "FRIEND_REQUEST_ACCEPTED",
        recipientId: publicKey,
        recipientUsername: me.username,
        recipientPfp: me.pfp,
        recipientEncryptionPublicKey: me.encryptionPublicKey,
        since,
      },
      request.requesterId,
    );
    const them = profile(request.requesterId);
    return [
      200,
      { requesterUsername: them.username, requesterPfp: them.pfp, requesterEncryptionPublicKey: them.encryptionPublicKey, since },
    ];
  });

  router.add("POST", "/friends/requests/:id/reject", async ({ publicKey, params }) => {
    requests.delete(ownRequest(publicKey, params.id).id);
    return [200, { ok: true }];
  });

  router.add("GET", "/friends", async ({ publicKey }) => [
    200,
    [...friendsOf(publicKey)].map(([key, since]) => {
      const them = profile(key);
      return { publicKey: key, username: them.username, pfp: them.pfp, encryptionPublicKey: them.encryptionPublicKey, since };
    }),
  ]);

  router.add("POST", "/friends/unfriend/:key", async ({ publicKey, params }) => {
    if (!areFriends(publicKey, params.key)) return [404, { error: "Not friends" }];
    separate(publicKey, params.key);
    return [200, { ok: true }];
  });

  router.add("POST", "/friends/block/:key", async ({ publicKey, params }) => {
    if (params.key === publicKey) return [400, { error: "You cannot block yourself" }];
    if (!blocked.has(publicKey)) blocked.set(publicKey, new Set());
    blocked.get(publicKey).add(params.key);
    separate(publicKey, params.key);
    dropRequestsBetween(publicKey, params.key);
    return [200, { ok: true }];
  });

  router.add("POST", "/friends/unblock/:key", async ({ publicKey, params }) => {
    blocked.get(publicKey)?.delete(params.key);
    return [200, { ok: true }];
  });

  router.add("GET", "/friends/blocked", async ({ publicKey }) => [
    200,
    [...(blocked.get(publicKey) ?? [])].map((key) => {
      const them = profile(key);
      return { publicKey: key, username: them.username, pfp: them.pfp };
    }),
  ]);

  // The relay stores opaque envelopes; it only checks who signed them and that they are friends.
  router.add("POST", "/relay/dm", async ({ publicKey, body }) => {
    const { senderId, recipientId, signature, timestamp, content } = body ?? {};
    if (senderId !== publicKey) return [403, { error: "senderId does not match the session" }];
    if (typeof recipientId !== "string" || typeof timestamp !== "string" || Number.isNaN(Date.parse(timestamp))) {
      return [400, { error: "recipientId and timestamp are required" }];
    }
    if (typeof content !== "string" || !BASE64.test(content) || content.length > MAX_ENVELOPE_CHARS) {
      return [400, { error: "Invalid envelope" }];
    }
    if (!areFriends(publicKey, recipientId)) return [403, { error: "You can only message friends" }];
    if (!signatureValid(publicKey, `dm:${recipientId}:${timestamp}:${content}`, signature)) {
      return [403, { error: "Invalid signature" }];
    }
    // A resend of an envelope already relayed (its first answer was lost) is the same message.
    const repeat = dms.find((held) => held.senderId === senderId && held.signature === signature);
    if (repeat) return [200, { ...repeat }];
    if (shared.structure?.model.settings.dmsDisabled) return [403, { error: "Direct messages are disabled on this server" }];
    const entry = { id: nextDmId++, senderId, recipientId, timestamp, signature, content };
    dms.push(entry);
    const frame = { type: "DIRECT_MESSAGE", ...entry };
    realtime.push(frame, recipientId);
    realtime.push(frame, senderId);
    return [200, { ...entry }];
  });

  const between = (a, b) => (entry) =>
    (entry.senderId === a && entry.recipientId === b) || (entry.senderId === b && entry.recipientId === a);

  router.add("GET", "/relay/dm-history", async ({ publicKey, url }) => {
    const me = url.searchParams.get("me");
    const other = url.searchParams.get("with");
    // Nobody reads a conversation they are not part of.
    if (me !== publicKey) return [403, { error: "me does not match the session" }];
    if (!other) return [400, { error: "with is required" }];
    const before = url.searchParams.get("before");
    const since = url.searchParams.get("since");
    let list = dms.filter(between(me, other));
    if (before) list = list.filter((entry) => Date.parse(entry.timestamp) < Date.parse(before));
    if (since) list = list.filter((entry) => Date.parse(entry.timestamp) > Date.parse(since));
    return [200, list.slice(-DM_PAGE_SIZE).map((entry) => ({ ...entry }))];
  });

  router.add("GET", "/me/dm-read-state", async ({ publicKey }) => {
    const answer = {};
    for (const friend of friendsOf(publicKey).keys()) {
      const read = lastRead.get(`${publicKey}\u0000${friend}`) ?? 0;
      answer[friend] = { unreadCount: dms.filter((e) => e.senderId === friend && e.recipientId === publicKey && e.id > read).length };
    }
    return [200, answer];
  });

  router.add("POST", "/relay/dm/:friendKey/read", async ({ publicKey, params }) => {
    const last = dms.filter(between(publicKey, params.friendKey)).at(-1);
    lastRead.set(`${publicKey}\u0000${params.friendKey}`, last?.id ?? 0);
    return [200, { ok: true }];
  });

  const prefsOf = (key) => activityPrefs.get(key) ?? { enabled: false, categories: [], twoLines: false };

  router.add("GET", "/me/activity-prefs", async ({ publicKey }) => [200, { serverEnabled, ...prefsOf(publicKey) }]);

  router.add("PUT", "/me/activity-prefs", async ({ publicKey, body }) => {
    const next = { ...prefsOf(publicKey) };
    if (typeof body?.enabled === "boolean") next.enabled = body.enabled;
    if (Array.isArray(body?.categories)) next.categories = body.categories.filter((c) => CATEGORIES.includes(c));
    if (typeof body?.twoLines === "boolean") next.twoLines = body.twoLines;
    activityPrefs.set(publicKey, next);
    return [200, { ok: true }];
  });

  function announceActivity(key) {
    const slots = activities.get(key) ?? {};
    const list = [slots.main, slots.music].filter(Boolean);
    shared.structure?.toMembers({ type: "ACTIVITY_CHANGED", publicKey: key, activity: list[0] ?? null, activities: list });
  }

  onClientFrame((publicKey, frame) => {
    if (frame.type === "SET_ACTIVITY") {
      if (!CATEGORIES.includes(frame.category) || typeof frame.name !== "string" || !frame.name.trim()) return;
      const prefs = prefsOf(publicKey);
      if (!serverEnabled || !prefs.enabled || !prefs.categories.includes(frame.category)) return;
      const slots = { ...(activities.get(publicKey) ?? {}) };
      slots[slotOf(frame.category)] = { category: frame.category, name: frame.name.slice(0, 120), since: now() };
      activities.set(publicKey, slots);
      announceActivity(publicKey);
    } else if (frame.type === "CLEAR_ACTIVITY") {
      if (frame.slot === "main" || frame.slot === "music") {
        const slots = { ...(activities.get(publicKey) ?? {}) };
        delete slots[frame.slot];
        activities.set(publicKey, slots);
      } else activities.delete(publicKey);
      announceActivity(publicKey);
    }
  });

  return {
    /** Makes two keys friends without the request step. */
    befriend,
    areFriends,
    /** Relay entries stored so far, in order. */
    relayed: () => dms.map((entry) => ({ ...entry })),
    openRequests: () => [...requests.values()].map((request) => ({ ...request })),
    blockedBy: (key) => [...(blocked.get(key) ?? [])],
    setActivityServerEnabled(flag) {
      serverEnabled = flag;
    },
    activityOf: (key) => activities.get(key) ?? null,
  };
});
