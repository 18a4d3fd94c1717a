// Challenge sign-in: single-use, expiring challenges checked with Ed25519, and bearer tokens.
import { createPublicKey, randomBytes, verify } from "node:crypto";
import { HttpError } from "./http.mjs";

const SPKI_ED25519_PREFIX = Buffer.from("302a300506032b6570032100", "hex");
const BASE64URL = /^[A-Za-z0-9_-]+$/;
const MAX_OPEN_CHALLENGES = 16;

function decodeBase64Url(text, bytes, what) {
  if (typeof text !== "string" || !BASE64URL.test(text)) throw new HttpError(400, `Invalid ${what}`);
  const raw = Buffer.from(text, "base64url");
  if (raw.length !== bytes) throw new HttpError(400, `Invalid ${what}`);
  return raw;
}

export function publicKeyObject(publicKey) {
  const raw = decodeBase64Url(publicKey, 32, "publicKey");
  return createPublicKey({ key: Buffer.concat([SPKI_ED25519_PREFIX, raw]), format: "der", type: "spki" });
}

export function createAuth({ now, challengeTtlMs, onSignIn }) {
  const challenges = new Map(); // public key → [{ text, expiresAt }]
  const tokens = new Map(); // token → public key
  // Test hooks: what the next challenge says, and who hears of each verify.
  let challengeText = () => `lumetta-sign-in:${randomBytes(24).toString("base64url")}`;
  const verifyListeners = [];

  function openChallenges(publicKey) {
    const live = (challenges.get(publicKey) ?? []).filter((c) => c.expiresAt > now());
    challenges.set(publicKey, live);
    return live;
  }

  function issueToken(publicKey) {
    // Standard base64 on purpose: "+", "/" and "=" must survive the socket address.
    const token = randomBytes(24).toString("base64") + "+/=";
    tokens.set(token, publicKey);
    return token;
  }

  return {
    tokenOwner: (token) => (token ? (tokens.get(token) ?? null) : null),
    issueToken,
    revokeTokens(publicKey) {
      for (const [token, owner] of tokens) if (!publicKey || owner === publicKey) tokens.delete(token);
    },
    tokenCount: () => tokens.size,
    /** `make(publicKey)` gives the text of every later challenge; null restores random ones. */
    setChallengeText(make) {
      challengeText = make ?? (() => `lumetta-sign-in:${randomBytes(24).toString("base64url")}`);
    },
    /** `listener({ publicKey, signature, matched })` after each verify; matched is the challenge text or null. */
    onVerify(listener) {
      verifyListeners.push(listener);
    },

    register(router) {
      router.add(
        "POST",
        "/auth/challenge",
        async ({ body }) => {
          publicKeyObject(body.publicKey);
          const text = challengeText(body.publicKey);
          const open = openChallenges(body.publicKey);
          open.push({ text, expiresAt: now() + challengeTtlMs });
          if (open.length > MAX_OPEN_CHALLENGES) open.shift();
          return [200, { challenge: text }];
        },
        { auth: false },
      );

      router.add(
        "POST",
        "/auth/verify",
        async ({ body }) => {
          const key = publicKeyObject(body.publicKey);
          const signature = decodeBase64Url(body.signature, 64, "signature");
          const open = openChallenges(body.publicKey);
          const used = open.find((c) => verify(null, Buffer.from(c.text, "utf8"), key, signature));
          for (const listener of verifyListeners) listener({ publicKey: body.publicKey, signature: body.signature, matched: used?.text ?? null });
          // Only the challenge that was answered is used up: another sign-in of the same key may
          // still be waiting for its own.
          if (used) challenges.set(body.publicKey, open.filter((c) => c !== used));
          if (!used) {
            const reason = open.length === 0 ? "No open challenge" : "Invalid signature";
            return [401, { error: reason }];
          }
          const token = issueToken(body.publicKey);
          onSignIn(body.publicKey);
          return [200, { token }];
        },
        { auth: false },
      );
    },
  };
}
