// Test support for the send path against the local server: an identity in Node, the identity's
// message cache on better-sqlite3, and a fresh load of the page's modules (a restart).
import { generateKeyPairSync, sign } from "node:crypto";
import { createSqliteHost } from "../../../core/localStore/testing/sqliteHost";
import { localDbOver, type LocalDb } from "../../../core/localStore/hostDb";

export function nodeIdentity(username: string) {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  return {
    publicKey: publicKey.export({ format: "jwk" }).x as string,
    username,
    privateKeyBytes: new Uint8Array(privateKey.export({ format: "der", type: "pkcs8" })),
    signText: (text: string) => sign(null, Buffer.from(text, "utf8"), privateKey).toString("base64url"),
  };
}

/** The cache file as the host keeps it; it outlives a restart of the page. */
export function hostCache() {
  const fake = createSqliteHost();
  const dbFor = (identityPublicKey: string): LocalDb => localDbOver(fake.host.invoke, identityPublicKey);
  const outbox = (identity: string) =>
    fake.database(identity).prepare("SELECT local_id, attempt_count, last_error FROM outbox ORDER BY created_at").all() as {
      local_id: string;
      attempt_count: number;
      last_error: string | null;
    }[];
  const cached = (identity: string) =>
    fake.database(identity).prepare("SELECT id, status, content FROM cached_messages ORDER BY timestamp").all() as {
      id: number;
      status: string | null;
      content: string;
    }[];
  return { fake, dbFor, outbox, cached };
}

/** The page's modules as a fresh start loads them. */
export async function loadPage() {
  const [send, deps, store, api, realtime, sql] = await Promise.all([
    import("../index"),
    import("../deps"),
    import("../../../core/store/appStore"),
    import("../../../core/api"),
    import("../../../core/realtime"),
    import("../../../core/localStore/sqlStore"),
  ]);
  return { send, deps, store, api, realtime, sql };
}
