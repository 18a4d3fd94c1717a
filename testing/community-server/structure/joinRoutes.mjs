// Joining with a signed request, claiming an ownerless server with its owner token, the
// waiting list, and leaving.
import { randomBytes, timingSafeEqual, verify } from "node:crypto";
import { HttpError } from "../http.mjs";
import { publicKeyObject } from "../auth.mjs";
import { requireMember, requirePermission } from "./guards.mjs";

const MAX_CLOCK_SKEW_MS = 5 * 60_000;
const BASE64URL = /^[A-Za-z0-9_-]{86}$/;

function sameText(a, b) {
  const left = Buffer.from(String(a), "utf8");
  const right = Buffer.from(String(b), "utf8");
  return left.length === right.length && timingSafeEqual(left, right);
}

export function createJoinRoutes({ model, broadcast, users, now, audit }) {
  const ownerToken = randomBytes(18).toString("base64url");
  // Signatures already used, so a captured join cannot be replayed within the skew window.
  const usedSignatures = new Map(); // signature → expiry

  function checkSignature(body) {
    const key = publicKeyObject(body.publicKey);
    if (typeof body.timestamp !== "string" || Number.isNaN(Date.parse(body.timestamp))) {
      throw new HttpError(400, "Invalid timestamp");
    }
    if (Math.abs(now() - Date.parse(body.timestamp)) > MAX_CLOCK_SKEW_MS) throw new HttpError(401, "Request expired");
    if (typeof body.signature !== "string" || !BASE64URL.test(body.signature)) throw new HttpError(400, "Invalid signature");
    for (const [signature, expiry] of usedSignatures) if (expiry < now()) usedSignatures.delete(signature);
    if (usedSignatures.has(body.signature)) throw new HttpError(401, "Signature already used");
    const signed = Buffer.from(`join:${body.publicKey}:${body.timestamp}`, "utf8");
    if (!verify(null, signed, key, Buffer.from(body.signature, "base64url"))) throw new HttpError(401, "Invalid signature");
    usedSignatures.set(body.signature, now() + 2 * MAX_CLOCK_SKEW_MS);
  }

  const profileOf = (body) => ({
    username: typeof body.username === "string" ? body.username.trim().slice(0, 32) : "",
    pfp: typeof body.pfp === "string" ? body.pfp : null,
    encryptionPublicKey: typeof body.encryptionPublicKey === "string" ? body.encryptionPublicKey : null,
  });

  // A newcomer gets the default roles; with roles kept on rejoin, one who left gets back what
  // they had (of the roles that still exist).
  function admit(key, profile, role) {
    const kept = model.settings.retainRolesOnRejoin ? model.retained.get(key) : undefined;
    model.retained.delete(key);
    const member = model.addMember(key, profile, role === "member" && kept ? kept.role : role);
    if (member.role !== "owner") {
      const exists = (id) => model.roles.some((r) => r.id === id);
      member.customRoles = [...new Set([...(kept?.customRoles ?? []), ...model.defaultRoleIds])].filter(exists);
    }
    users.set(key, { ...users.ensure(key), username: member.username, pfp: member.pfp });
    broadcast.all(
      {
        type: "MEMBER_JOINED",
        member: { publicKey: key, username: member.username, pfp: member.pfp, role: member.role, joinedAt: member.joinedAt },
      },
      key,
    );
    return member;
  }

  function join(body) {
    checkSignature(body);
    const key = body.publicKey;
    const profile = profileOf(body);
    const ban = model.liveBan(key);
    if (ban) return { status: "banned", reason: ban.banReason || undefined };
    if (model.denied.has(key)) return { status: "denied" };
    if (model.members.has(key)) return { status: "active" };
    if (model.ownerKey === null) {
      if (body.ownerToken === undefined) return { requiresToken: true };
      if (!sameText(String(body.ownerToken).trim(), ownerToken)) throw new HttpError(403, "Invalid owner token");
      model.ownerKey = key;
      admit(key, profile, "owner");
      return { status: "active" };
    }
    if (model.settings.requireApproval) {
      if (!model.pending.has(key)) {
        model.pending.set(key, { publicKey: key, ...profile, joinedAt: Math.floor(now() / 1000) });
        broadcast.permission("view_join_requests", { type: "JOIN_REQUESTS_CHANGED" });
      }
      return { status: "awaiting_to_join" };
    }
    admit(key, profile, "member");
    return { status: "active" };
  }

  function removeMember(key) {
    const member = model.members.get(key);
    if (!member || !model.members.delete(key)) return false;
    if (model.settings.retainRolesOnRejoin) model.retained.set(key, { role: member.role, customRoles: [...member.customRoles] });
    else model.retained.delete(key);
    for (const entry of model.voice.values()) entry.participants.delete(member.nickname || member.username);
    broadcast.all({ type: "MEMBER_REMOVED", publicKey: key });
    return true;
  }

  function approve(key, actorKey = null) {
    const request = model.pending.get(key);
    if (!request) return false;
    const member = admit(key, request, "member");
    broadcast.permission("view_join_requests", { type: "JOIN_REQUESTS_CHANGED" });
    if (actorKey) {
      const actor = { username: model.members.get(actorKey)?.username, publicKey: actorKey };
      const target = { username: member.username, publicKey: key };
      audit.record({ activityName: "approve", actor, target });
      for (const id of member.customRoles.filter((r) => model.defaultRoleIds.includes(r))) {
        const roleName = model.roles.find((role) => role.id === id)?.name;
        audit.record({ activityName: "role_assign", actor, target, metadata: { roleName, viaDefault: true } });
      }
    }
    return true;
  }

  function deny(key) {
    if (!model.pending.delete(key)) return false;
    model.denied.add(key);
    broadcast.permission("view_join_requests", { type: "JOIN_REQUESTS_CHANGED" });
    return true;
  }

  function register(router) {
    router.add("POST", "/join", async ({ body }) => [200, join(body)], { auth: false });

    router.add("POST", "/leave", async ({ publicKey }) => {
      const member = requireMember(model, publicKey);
      if (member.role === "owner") throw new HttpError(400, "The owner cannot leave the server");
      removeMember(publicKey);
      return [200, { ok: true }];
    });

    router.add("GET", "/members/pending", async ({ publicKey }) => {
      requirePermission(model, publicKey, "view_join_requests");
      return [200, [...model.pending.values()].map((r) => ({ ...r }))];
    });

    router.add("POST", "/members/:key/approve", async ({ publicKey, params }) => {
      requirePermission(model, publicKey, "approve_members");
      if (!approve(params.key, publicKey)) throw new HttpError(404, "No such request");
      return [200, { ok: true }];
    });

    router.add("POST", "/members/:key/deny", async ({ publicKey, params }) => {
      requirePermission(model, publicKey, "approve_members");
      if (!deny(params.key)) throw new HttpError(404, "No such request");
      return [200, { ok: true }];
    });
  }

  return { ownerToken, register, admit, removeMember, approve, deny };
}
