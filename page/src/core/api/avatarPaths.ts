const AVATAR_PATH = /^\/avatars\/[a-f0-9]{64}\.webp$/;

/** Parses JSON text, turning every server-relative avatar path value into an absolute URL. */
export function rewriteAvatarPaths(baseUrl: string, text: string): unknown {
  const root = baseUrl.replace(/\/+$/, "");
  return JSON.parse(text, (_key, value: unknown) =>
    typeof value === "string" && AVATAR_PATH.test(value) ? root + value : value,
  );
}
