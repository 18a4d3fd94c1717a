// Webhooks (a secret URL that posts into one channel), bots (a bearer token and per-channel
// access) and the summary of both that every member may read.
import { createHash, randomBytes } from "node:crypto";
import { HttpError } from "../http.mjs";
import { requireMember, requirePermission } from "../structure/guards.mjs";
import { person } from "./audit.mjs";

// The journal's redaction knows this prefix, so a token pasted into a log is masked.
export const BOT_TOKEN_PREFIX = "lmbot_";
const PROVIDERS = ["generic", "gitlab"];
const BOT_LEVELS = ["addressed", "read", "write"];
const BOT_NAME = /^[A-Za-z0-9_]{2,32}$/;

// Only digests of secrets are kept, so a leaked state dump gives no working URL or token.
const digest = (secret) => createHash("sha256").update(secret).digest("hex");

export function registerIntegrationRoutes(router, { model, broadcast, shared, audit, now }) {
  const webhooks = []; // { id, displayName, name, channelId, provider, createdBy, lastUsedAt, secretDigest }
  const bots = []; // { id, name, ..., grants, enabled, tokenDigest }
  let nextId = 1;
  const botsEnabled = () => model.adminSettingsView?.().botsEnabled === true;
  const changed = () => broadcast.all({ type: "INTEGRATIONS_CHANGED" });

  const webhookView = (hook) => ({
    id: hook.id,
    displayName: hook.displayName,
    channelId: hook.channelId,
    provider: hook.provider,
    createdByUsername: model.members.get(hook.createdBy)?.username,
    ...(hook.lastUsedAt ? { lastUsedAt: hook.lastUsedAt } : {}),
  });

  function newHookSecret(hook) {
    const secret = randomBytes(24).toString("base64url");
    hook.secretDigest = digest(secret);
    return `/hooks/${hook.id}/${secret}`;
  }

  router.add("GET", "/webhooks", async ({ publicKey }) => {
    requirePermission(model, publicKey, "manage_webhooks");
    return [200, webhooks.map(webhookView)];
  });

  router.add("POST", "/webhooks", async ({ publicKey, body }) => {
    requirePermission(model, publicKey, "manage_webhooks");
    const name = typeof body.name === "string" ? body.name.trim() : "";
    if (!name || name.length > 32) throw new HttpError(400, "A name of 1 to 32 characters is needed");
    if (!PROVIDERS.includes(body.provider)) throw new HttpError(400, "Unknown service");
    const channel = model.liveChannel(String(body.channelId ?? ""));
    if (!channel || channel.type !== "text") throw new HttpError(400, "Choose a text channel");
    const hook = { id: `w${nextId++}`, name, displayName: `${name} Hook`, channelId: channel.id, provider: body.provider, createdBy: publicKey, lastUsedAt: null };
    const path = newHookSecret(hook);
    webhooks.push(hook);
    audit.record({ activityName: "webhook_create", actor: person(model, publicKey), metadata: { name, provider: hook.provider } });
    changed();
    return [200, { id: hook.id, displayName: hook.displayName, path }];
  });

  const requireHook = (id) => {
    const hook = webhooks.find((w) => w.id === id);
    if (!hook) throw new HttpError(404, "Webhook not found");
    return hook;
  };

  router.add("PUT", "/webhooks/:id/token", async ({ publicKey, params }) => {
    requirePermission(model, publicKey, "manage_webhooks");
    const hook = requireHook(params.id);
    const path = newHookSecret(hook);
    audit.record({ activityName: "webhook_regenerate", actor: person(model, publicKey), metadata: { name: hook.name } });
    return [200, { path }];
  });

  router.add("DELETE", "/webhooks/:id", async ({ publicKey, params }) => {
    requirePermission(model, publicKey, "manage_webhooks");
    const hook = requireHook(params.id);
    webhooks.splice(webhooks.indexOf(hook), 1);
    audit.record({ activityName: "webhook_delete", actor: person(model, publicKey), metadata: { name: hook.name } });
    changed();
    return [200, { ok: true }];
  });

  function postMessage(senderId, senderName, channelId, content) {
    shared.messages ??= { list: [], nextId: 1 };
    const message = {
      id: shared.messages.nextId++,
      channelId,
      content,
      senderId,
      senderName,
      timestamp: new Date(now()).toISOString(),
      editedAt: null,
      deletedAt: null,
      reactions: [],
      type: "text",
      replyToId: null,
    };
    shared.messages.list.push(message);
    const { type, ...fields } = message;
    shared.structure?.toChannel(channelId, { type: "NEW_MESSAGE", ...fields, messageType: type, tempId: null });
    shared.structure?.noteMessage({ channelId, senderId });
    return message;
  }

  // What an outside service calls: the secret in the path is the only credential.
  router.add(
    "POST",
    "/hooks/:id/:secret",
    async ({ params, body }) => {
      const hook = webhooks.find((w) => w.id === params.id);
      if (!hook || hook.secretDigest !== digest(params.secret)) return [404, { error: "Not found" }];
      const content = typeof body.content === "string" ? body.content.trim().slice(0, 2000) : "";
      if (!content) throw new HttpError(400, "content is required");
      hook.lastUsedAt = new Date(now()).toISOString();
      postMessage(`webhook:${hook.id}`, hook.displayName, hook.channelId, content);
      return [200, { ok: true }];
    },
    { auth: false },
  );

  const botView = (bot) => ({
    id: bot.id,
    name: bot.name,
    description: bot.description,
    purpose: bot.purpose,
    sendsToExternalAi: bot.sendsToExternalAi,
    avatar: bot.avatar,
    createdBy: bot.createdBy,
    createdByName: model.members.get(bot.createdBy)?.username ?? null,
    createdAt: bot.createdAt,
    enabled: bot.enabled,
    canSeeMembers: bot.canSeeMembers,
    canMentionBroadcast: bot.canMentionBroadcast,
    grants: bot.grants.map((g) => ({ ...g })),
  });

  router.add("GET", "/integrations", async ({ publicKey }) => {
    requireMember(model, publicKey);
    return [
      200,
      {
        botsEnabled: botsEnabled(),
        bots: botsEnabled() ? bots.map(botView) : [],
        webhooks: webhooks.map((w) => ({ id: w.id, name: w.name, provider: w.provider, channelId: w.channelId })),
      },
    ];
  });

  // The refusal as an answer, since it carries a code beside its text; null when allowed.
  function refuseBots(key) {
    requirePermission(model, key, "manage_bots");
    return botsEnabled() ? null : [403, { error: "Bots are turned off on this server", code: "bots_disabled" }];
  }

  function readGrants(list, previous = []) {
    if (!Array.isArray(list)) throw new HttpError(400, "grants must be a list");
    const seen = new Set();
    return list.map((grant) => {
      const channel = model.liveChannel(String(grant?.channelId ?? ""));
      if (!channel || channel.type !== "text" || seen.has(channel.id)) throw new HttpError(400, "Each grant needs a different text channel");
      if (!BOT_LEVELS.includes(grant.level)) throw new HttpError(400, "Unknown bot access level");
      seen.add(channel.id);
      const old = previous.find((g) => g.channelId === channel.id);
      const level = grant.level;
      return {
        channelId: channel.id,
        level,
        // Earlier history, once given, cannot be taken back.
        includesEarlierHistory: (old?.includesEarlierHistory ?? false) || grant.includeEarlierHistory === true,
        grantedAt: old && old.level === level ? old.grantedAt : new Date(now()).toISOString(),
      };
    });
  }

  function applyFields(bot, body, key, creating) {
    const text = (value, max, what, required) => {
      if (value === undefined && !creating) return undefined;
      const trimmed = typeof value === "string" ? value.trim() : "";
      if (required && !trimmed) throw new HttpError(400, `${what} is required`);
      if (trimmed.length > max) throw new HttpError(400, `${what} is at most ${max} characters`);
      return trimmed;
    };
    const name = text(body.name, 32, "The name", true);
    if (name !== undefined) {
      if (!BOT_NAME.test(name)) throw new HttpError(400, "Use 2–32 letters, numbers or underscores");
      if (bots.some((b) => b.id !== bot.id && b.name.toLowerCase() === name.toLowerCase())) throw new HttpError(400, "A bot with that name exists");
      bot.name = name;
    }
    const purpose = text(body.purpose, 280, "The purpose", true);
    if (purpose !== undefined) bot.purpose = purpose;
    const description = text(body.description, 280, "The description", false);
    if (description !== undefined) bot.description = description;
    for (const flag of ["sendsToExternalAi", "canSeeMembers"]) if (body[flag] !== undefined || creating) bot[flag] = body[flag] === true;
    if (body.canMentionBroadcast !== undefined || creating) {
      const wanted = body.canMentionBroadcast === true;
      if (wanted && !bot.canMentionBroadcast && !model.hasPermission(key, "manage_server")) {
        throw new HttpError(403, "Only a Manage Server holder can let a bot use @everyone and @role");
      }
      bot.canMentionBroadcast = wanted;
    }
    if (body.grants !== undefined || creating) bot.grants = readGrants(body.grants ?? [], bot.grants);
    if (body.avatar !== undefined) {
      if (body.avatar !== null && (typeof body.avatar !== "string" || !body.avatar.startsWith("data:image/"))) {
        throw new HttpError(400, "The picture must be an image data URL");
      }
      bot.avatar = body.avatar;
    }
  }

  function issueToken(bot) {
    const token = BOT_TOKEN_PREFIX + randomBytes(24).toString("base64url");
    bot.tokenDigest = digest(token);
    return token;
  }

  const requireBot = (id) => {
    const bot = bots.find((b) => b.id === id);
    if (!bot) throw new HttpError(404, "Bot not found");
    return bot;
  };

  router.add("GET", "/bots", async ({ publicKey }) => {
    const refused = refuseBots(publicKey);
    if (refused) return refused;
    return [200, bots.map(botView)];
  });

  router.add("POST", "/bots", async ({ publicKey, body }) => {
    const refused = refuseBots(publicKey);
    if (refused) return refused;
    const bot = { id: `b${nextId++}`, avatar: null, createdBy: publicKey, createdAt: new Date(now()).toISOString(), enabled: true, grants: [], canMentionBroadcast: false };
    applyFields(bot, body ?? {}, publicKey, true);
    const token = issueToken(bot);
    bots.push(bot);
    changed();
    return [200, { ...botView(bot), token }];
  });

  router.add("PATCH", "/bots/:id", async ({ publicKey, params, body }) => {
    const refused = refuseBots(publicKey);
    if (refused) return refused;
    const bot = requireBot(params.id);
    const keys = Object.keys(body ?? {});
    if (keys.length === 1 && keys[0] === "enabled") {
      if (typeof body.enabled !== "boolean") throw new HttpError(400, "enabled must be true or false");
      bot.enabled = body.enabled;
    } else {
      const copy = { ...bot, grants: bot.grants };
      applyFields(copy, body ?? {}, publicKey, false);
      Object.assign(bot, copy);
    }
    changed();
    return [200, botView(bot)];
  });

  router.add("PUT", "/bots/:id/token", async ({ publicKey, params }) => {
    const refused = refuseBots(publicKey);
    if (refused) return refused;
    const token = issueToken(requireBot(params.id));
    return [200, { token }];
  });

  router.add("DELETE", "/bots/:id", async ({ publicKey, params }) => {
    const refused = refuseBots(publicKey);
    if (refused) return refused;
    const bot = requireBot(params.id);
    bots.splice(bots.indexOf(bot), 1);
    changed();
    return [200, { ok: true }];
  });

  // What a bot program calls with its token: post where its grant allows it.
  router.add(
    "POST",
    "/bot/v1/channels/:id/messages",
    async ({ req, params, body }) => {
      const bearer = /^Bearer (.+)$/.exec(req.headers.authorization ?? "")?.[1] ?? "";
      const bot = bots.find((b) => b.tokenDigest === digest(bearer));
      if (!bot || !botsEnabled() || !bot.enabled) return [401, { error: "Unknown or disabled bot token" }];
      const grant = bot.grants.find((g) => g.channelId === params.id);
      if (!grant || grant.level === "read") return [403, { error: "This bot cannot post in that channel" }];
      const text = typeof body.text === "string" ? body.text.trim().slice(0, 2000) : "";
      if (!text) throw new HttpError(400, "text is required");
      postMessage(`bot:${bot.id}`, bot.name, params.id, text);
      return [200, { ok: true }];
    },
    { auth: false },
  );

  return { webhooks, bots, botTokenPrefix: BOT_TOKEN_PREFIX };
}
