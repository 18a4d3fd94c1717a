// Routing, JSON bodies and CORS for the route families.

export const MAX_BODY_BYTES = 1 << 20;

export class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

/** An answer that is not JSON (stored media): its bytes, content type and any further headers. */
export class RawBody {
  constructor(data, type, headers = {}) {
    this.data = data;
    this.type = type;
    this.headers = headers;
  }
}

export function sendJson(res, status, value, headers = {}) {
  if (value instanceof RawBody) {
    res.writeHead(status, { ...headers, ...value.headers, "Content-Type": value.type, "Content-Length": value.data.length });
    res.end(value.data);
    return;
  }
  const body = value === undefined ? "" : JSON.stringify(value);
  res.writeHead(status, { ...headers, ...(body ? { "Content-Type": "application/json" } : {}) });
  res.end(body);
}

export async function readBody(req, maxBytes = MAX_BODY_BYTES) {
  const chunks = [];
  let size = 0;
  for await (const chunk of req) {
    size += chunk.length;
    if (size > maxBytes) throw new HttpError(413, "Request body too large");
    chunks.push(chunk);
  }
  return Buffer.concat(chunks);
}

// JSON bodies are parsed; any other body (multipart uploads) is left to its route as `raw`.
export async function readRequest(req, maxBytes = MAX_BODY_BYTES) {
  const raw = req.method === "GET" || req.method === "HEAD" ? Buffer.alloc(0) : await readBody(req, maxBytes);
  const type = req.headers["content-type"] ?? "";
  if (raw.length === 0 || !type.startsWith("application/json")) return { body: {}, raw };
  try {
    return { body: JSON.parse(raw.toString("utf8")), raw };
  } catch {
    throw new HttpError(400, "Body is not JSON");
  }
}

// Only the page's own origins may call from a browser: the host's scheme and loopback pages.
const LOOPBACK_ORIGIN = /^https?:\/\/(localhost|127\.0\.0\.1|\[::1\])(:\d+)?$/;

export function isAllowedOrigin(origin, extra = []) {
  return origin === "lumetta://localhost" || LOOPBACK_ORIGIN.test(origin) || extra.includes(origin);
}

export function corsHeaders(req, extraOrigins) {
  const origin = req.headers.origin;
  if (!origin || !isAllowedOrigin(origin, extraOrigins)) return {};
  return {
    "Access-Control-Allow-Origin": origin,
    "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
    "Access-Control-Allow-Headers": "Authorization, Content-Type",
    "Access-Control-Max-Age": "600",
    Vary: "Origin",
  };
}

// A route path like "/users/:key" becomes a matcher that yields decoded parameters.
function compile(path) {
  const names = [];
  const source = path.replace(/:([A-Za-z]+)/g, (_m, name) => {
    names.push(name);
    return "([^/]+)";
  });
  const pattern = new RegExp(`^${source}$`);
  return (pathname) => {
    const match = pattern.exec(pathname);
    if (!match) return null;
    const params = {};
    names.forEach((name, i) => {
      params[name] = decodeURIComponent(match[i + 1]);
    });
    return params;
  };
}

export function createRouter() {
  const routes = [];
  return {
    // `auth: false` only for the sign-in family; every other path needs a bearer token.
    // `maxBodyBytes` raises the body limit for routes that take files.
    add(method, path, handler, { auth = true, maxBodyBytes = MAX_BODY_BYTES } = {}) {
      routes.push({ method, match: compile(path), handler, auth, maxBodyBytes });
    },
    find(method, pathname) {
      let pathKnown = false;
      for (const route of routes) {
        const params = route.match(pathname);
        if (!params) continue;
        pathKnown = true;
        if (route.method === method) return { route, params };
      }
      return pathKnown ? { methodNotAllowed: true } : null;
    },
  };
}
