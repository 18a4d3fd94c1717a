// Administration beyond settings, roles and moderation: the log browser's reads, deleted
// channels and groups, the arrangement, channel access, events, custom emoji,
// webhooks, bots and the integrations summary. Tests reach it
// as `server.adminExtra`. It works on the structure family's state (`shared.structure.model`).
import { defineFamily } from "./families.mjs";
import { auditLog } from "./admin-extra/audit.mjs";
import { registerLogRoutes } from "./admin-extra/logRoutes.mjs";
import { registerChannelAdminRoutes } from "./admin-extra/channelAdminRoutes.mjs";
import { registerEventRoutes } from "./admin-extra/eventRoutes.mjs";
import { registerIntegrationRoutes } from "./admin-extra/integrationRoutes.mjs";
import { createBroadcast } from "./structure/events.mjs";

defineFamily("adminExtra", ({ router, realtime, now, shared }) => {
  const model = shared.structure?.model;
  if (!model) throw new Error("the administration routes need the structure family first");
  const audit = auditLog(shared, now);
  const media = []; // { id, url, mimeType, sizeBytes, uploaderKey, createdAt }

  const broadcast = createBroadcast(model, realtime);

  registerLogRoutes(router, { model, shared, audit, media });
  registerChannelAdminRoutes(router, { model, broadcast, shared, audit });
  const { events } = registerEventRoutes(router, { model, broadcast, audit, now });
  const integrations = registerIntegrationRoutes(router, { model, broadcast, shared, audit, now });

  return {
    audit,
    events,
    webhooks: integrations.webhooks,
    bots: integrations.bots,
    /** Records an audit entry as if a member had acted: { activityName, actor, target, reason, metadata }. */
    record: (entry) => audit.record(entry),
    /** Lists a stored file in the log browser. */
    addMedia(row) {
      const file = { id: `f${media.length + 1}`, createdAt: new Date(now()).toISOString(), ...row };
      media.push(file);
      return file;
    },
  };
});
