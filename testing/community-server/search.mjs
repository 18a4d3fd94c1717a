// Message search (GET /search), the GIF endpoints (GET /api/gifs/search and /trending, from a
// fixed catalogue) and profile banners (GET/DELETE /members/:key/banner, PUT/PATCH/DELETE
// /profile/banner). Tests reach it as `server.search`.
import { defineFamily } from "./families.mjs";
import { HttpError, RawBody } from "./http.mjs";

const BANNER_BODY_BYTES = 15 * 1024 * 1024;
const DATA_URL = /^data:(image\/(?:png|jpeg|gif|webp));base64,([A-Za-z0-9+/=]+)$/;
const MODES = ["global", "server", "none"];
const KNOWN_FILTERS = ["from", "in", "channel", "channels", "has", "when", "before", "after", "contains"];

// A small GIF catalogue: one 1×1 picture per entry, described by its alt text.
const GIF_WORDS = ["cat", "dog", "dance", "party", "wave", "thumbs up", "laugh", "cry", "wow", "clap"];
function gifCatalogue(baseUrl) {
  const list = [];
  for (let i = 0; i < 45; i++) {
    const word = GIF_WORDS[i % GIF_WORDS.length];
    list.push({
      id: `gif-${i + 1}`,
      gifUrl: `${baseUrl()}/gif-files/${i + 1}.gif`,
      gifFullUrl: `${baseUrl()}/gif-files/${i + 1}.gif?full=1`,
      gifWidth: 200 + (i % 3) * 60,
      gifHeight: 150 + (i % 4) * 40,
      altText: `${word} ${i + 1}`,
    });
  }
  return list;
}
const ONE_PIXEL_GIF = Buffer.from("R0lGODlhAQABAIAAAP///wAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==", "base64");

function pageOf(list, url) {
  const page = Math.max(1, Number.parseInt(url.searchParams.get("page") ?? "1", 10) || 1);
  const perPage = Math.min(50, Math.max(1, Number.parseInt(url.searchParams.get("per_page") ?? "20", 10) || 20));
  const start = (page - 1) * perPage;
  return { results: list.slice(start, start + perPage), hasMore: start + perPage < list.length };
}

// Words and filters of a query; quoted values keep their blanks.
function parseQuery(query) {
  const parts = query.match(/[^\s"]+:"[^"]*"|"[^"]*"|\S+/g) ?? [];
  const words = [];
  const filters = [];
  for (const part of parts) {
    const colon = part.indexOf(":");
    if (colon > 0) filters.push({ name: part.slice(0, colon).toLowerCase(), value: part.slice(colon + 1).replace(/"/g, ""), text: part });
    else words.push(part.replace(/"/g, "").toLowerCase());
  }
  return { words: words.filter(Boolean), filters };
}

function validCrop(crop) {
  if (typeof crop !== "object" || crop === null) return false;
  return ["x", "y", "width", "height"].every((k) => typeof crop[k] === "number" && crop[k] >= 0 && crop[k] <= 1);
}

defineFamily("search", ({ router, shared, baseUrl }) => {
  const gifs = gifCatalogue(baseUrl);
  const banners = new Map(); // key → { global, server, mode }
  const files = new Map(); // name → { data, type }
  let nextFile = 1;

  const structure = () => shared.structure;
  const requireMember = (key) => {
    if (structure() && !structure().isMember(key)) throw new HttpError(403, "Not a member");
  };
  const bannerOf = (key) => banners.get(key) ?? { global: null, server: null, mode: "global" };
  const shownBanner = (entry) => (entry.mode === "global" ? entry.global : entry.mode === "server" ? entry.server : null);

  router.add("GET", "/search", async ({ url, publicKey }) => {
    requireMember(publicKey);
    const query = url.searchParams.get("q") ?? "";
    const limit = Math.min(50, Math.max(1, Number.parseInt(url.searchParams.get("limit") ?? "25", 10) || 25));
    const before = Number.parseInt(url.searchParams.get("before") ?? "", 10);
    const { words, filters } = parseQuery(query);
    const warnings = [];
    let hits = (shared.messages?.list ?? []).filter((m) => !m.deletedAt && (structure()?.canSee(publicKey, m.channelId) ?? true));
    for (const filter of filters) {
      if (filter.name === "from") {
        const wanted = filter.value.toLowerCase();
        hits = hits.filter((m) => {
          const member = structure()?.member(m.senderId);
          return [m.senderName, member?.nickname, member?.username].some((n) => typeof n === "string" && n.toLowerCase() === wanted);
        });
      } else if (["in", "channel", "channels"].includes(filter.name)) {
        const wanted = filter.value.replace(/^#/, "").toLowerCase();
        const known = hits.some((m) => structure()?.channel(m.channelId)?.name?.toLowerCase() === wanted);
        if (!known) warnings.push({ filter: filter.text, message: `No channel called ${filter.value}` });
        hits = hits.filter((m) => structure()?.channel(m.channelId)?.name?.toLowerCase() === wanted);
      } else if (filter.name === "contains") {
        words.push(filter.value.toLowerCase());
      } else if (filter.name === "has" && filter.value === "gif") {
        hits = hits.filter((m) => m.type === "gif");
      } else if (!KNOWN_FILTERS.includes(filter.name)) {
        warnings.push({ filter: filter.text, message: `Unknown filter ${filter.name}:` });
      }
    }
    hits = hits.filter((m) => words.every((w) => String(m.content).toLowerCase().includes(w)));
    if (Number.isSafeInteger(before)) hits = hits.filter((m) => m.id < before);
    hits = [...hits].sort((a, b) => b.id - a.id);
    const page = hits.slice(0, limit).map((m) => ({
      id: m.id,
      channelId: m.channelId,
      channelName: structure()?.channel(m.channelId)?.name ?? "",
      senderId: m.senderId,
      senderName: m.senderName,
      content: m.content,
      type: m.type,
      timestamp: m.timestamp,
      editedAt: m.editedAt,
      replyToId: m.replyToId,
    }));
    const hasMore = hits.length > limit;
    return [200, { results: page, hasMore, nextCursor: hasMore ? page.at(-1).id : null, highlight: words, warnings, empty: page.length === 0 }];
  });

  router.add("GET", "/api/gifs/trending", async ({ url }) => [200, pageOf(gifs, url)]);
  router.add("GET", "/api/gifs/search", async ({ url }) => {
    const q = (url.searchParams.get("q") ?? "").trim().toLowerCase();
    return [200, pageOf(q ? gifs.filter((g) => g.altText.includes(q)) : [], url)];
  });
  router.add("GET", "/gif-files/:name", async () => [200, new RawBody(ONE_PIXEL_GIF, "image/gif")], { auth: false });

  router.add("GET", "/members/:key/banner", async ({ params, publicKey }) => {
    requireMember(publicKey);
    const entry = bannerOf(params.key);
    return [200, { banner: shownBanner(entry), global: entry.global, mode: entry.mode, server: entry.server }];
  });

  router.add(
    "PUT",
    "/profile/banner",
    async ({ body, publicKey }) => {
      requireMember(publicKey);
      const { scope, image, crop } = body ?? {};
      if (scope !== "global" && scope !== "server") return [400, { error: "scope must be global or server" }];
      const match = typeof image === "string" ? DATA_URL.exec(image) : null;
      if (!match) return [400, { error: "image must be a PNG, JPEG, GIF or WebP data URL" }];
      if (!validCrop(crop)) return [400, { error: "crop must hold x, y, width and height between 0 and 1" }];
      const name = `${nextFile++}.${match[1].slice("image/".length)}`;
      files.set(name, { data: Buffer.from(match[2], "base64"), type: match[1], crop });
      const address = `${baseUrl()}/banners/${name}`;
      const entry = { ...bannerOf(publicKey), [scope]: address };
      if (scope === "server") entry.mode = "server";
      banners.set(publicKey, entry);
      return [200, entry];
    },
    { maxBodyBytes: BANNER_BODY_BYTES },
  );

  router.add("PATCH", "/profile/banner", async ({ body, publicKey }) => {
    requireMember(publicKey);
    if (!MODES.includes(body?.mode)) return [400, { error: "mode must be global, server or none" }];
    banners.set(publicKey, { ...bannerOf(publicKey), mode: body.mode });
    return [200, bannerOf(publicKey)];
  });

  router.add("DELETE", "/profile/banner", async ({ url, publicKey }) => {
    requireMember(publicKey);
    const scope = url.searchParams.get("scope");
    if (scope !== "global" && scope !== "server") return [400, { error: "scope must be global or server" }];
    banners.set(publicKey, { ...bannerOf(publicKey), [scope]: null });
    return [200, bannerOf(publicKey)];
  });

  router.add("DELETE", "/members/:key/banner", async ({ params, publicKey }) => {
    requireMember(publicKey);
    if (structure() && !structure().hasPermission(publicKey, "remove_banners")) return [403, { error: "You cannot remove banners" }];
    banners.set(params.key, { global: null, server: null, mode: bannerOf(params.key).mode });
    return [200, {}];
  });

  router.add("GET", "/banners/:name", async ({ params }) => {
    const file = files.get(params.name);
    return file ? [200, new RawBody(file.data, file.type)] : [404, { error: "Not found" }];
  }, { auth: false });

  return {
    banner: (key) => bannerOf(key),
    setBanner: (key, entry) => banners.set(key, { ...bannerOf(key), ...entry }),
    bannerFile: (name) => files.get(name) ?? null,
  };
});
