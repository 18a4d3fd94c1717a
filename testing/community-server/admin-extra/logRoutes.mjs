// The log browser's reads: channels (deleted ones too), users, the audit timeline, stored
// messages (deleted and edited ones included) and uploaded files, newest first, 50 a page.
import { HttpError } from "../http.mjs";
import { parseFilter } from "./filter.mjs";
import { newestFirstPage } from "./paging.mjs";

export const LOG_PAGE = 50;

export function registerLogRoutes(router, { model, shared, audit, media }) {
  const guard = (key) => {
    const member = model.members.get(key);
    if (!member || !(member.role === "owner" || model.hasPermission(key, "access_log_browser"))) {
      throw new HttpError(403, "You need the Access Log Browser permission");
    }
  };

  // Narrowed by the given tests and the filter, then newest first from the cursor on.
  function page(list, timeOf, tests, url) {
    const matches = parseFilter(url.searchParams.get("filter"));
    return newestFirstPage(list.filter((row) => tests.every((test) => test(row)) && matches(row)), timeOf, url, LOG_PAGE);
  }

  const param = (url, name) => url.searchParams.get(name) || null;

  router.add("GET", "/log-browser/channels", async ({ publicKey }) => {
    guard(publicKey);
    return [
      200,
      model.channels.map((c) => ({
        id: c.id,
        name: c.name,
        type: c.type,
        ...(c.deletedAt ? { deletedAt: new Date(c.deletedAt).toISOString() } : {}),
      })),
    ];
  });

  router.add("GET", "/log-browser/users", async ({ publicKey }) => {
    guard(publicKey);
    return [200, [...model.members.values()].map((m) => ({ publicKey: m.publicKey, username: m.username, status: model.statusOf(m.publicKey) }))];
  });

  router.add("GET", "/log-browser/history", async ({ publicKey, url }) => {
    guard(publicKey);
    const actor = param(url, "actorPublicKey");
    return [200, page(audit.entries, (e) => e.timestamp, [(e) => !actor || e.actor?.publicKey === actor], url)];
  });

  router.add("GET", "/log-browser/messages", async ({ publicKey, url }) => {
    guard(publicKey);
    const channelId = param(url, "channelId");
    const senderId = param(url, "senderId");
    const list = (shared.messages?.list ?? []).map((m) => ({
      id: m.id,
      channelId: m.channelId,
      senderId: m.senderId,
      content: m.content,
      timestamp: m.timestamp,
      ...(m.deletedAt ? { deletedAt: m.deletedAt } : {}),
      ...(m.editedAt ? { editedAt: m.editedAt } : {}),
    }));
    const tests = [(m) => !channelId || m.channelId === channelId, (m) => !senderId || m.senderId === senderId];
    return [200, page(list, (m) => m.timestamp, tests, url)];
  });

  router.add("GET", "/log-browser/media", async ({ publicKey, url }) => {
    guard(publicKey);
    const uploader = param(url, "uploaderKey");
    return [200, page(media, (f) => f.createdAt, [(f) => !uploader || f.uploaderKey === uploader], url)];
  });
}
