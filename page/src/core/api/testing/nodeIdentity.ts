// Test support: an Ed25519 identity in Node and an API client configuration around it.
import { generateKeyPairSync, sign } from "node:crypto";
import type { ApiClientConfig } from "../config";

export interface TestIdentity {
  publicKey: string;
  sign: (text: string) => string;
}

export function createTestIdentity(): TestIdentity {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const jwk = publicKey.export({ format: "jwk" });
  return {
    publicKey: jwk.x as string,
    sign: (text) => sign(null, Buffer.from(text, "utf8"), privateKey).toString("base64url"),
  };
}

export interface TestConfig extends ApiClientConfig {
  tokens: Map<string, string>;
  expired: string[];
  signed: string[];
}

export function testConfig(identity: TestIdentity = createTestIdentity()): TestConfig {
  const tokens = new Map<string, string>();
  const expired: string[] = [];
  const signed: string[] = [];
  return {
    tokens,
    expired,
    signed,
    publicKey: identity.publicKey,
    signChallenge: async (challenge) => {
      signed.push(challenge);
      return identity.sign(challenge);
    },
    getSessionToken: (url) => tokens.get(url) ?? null,
    setSessionToken: (url, token) => void tokens.set(url, token),
    onSessionExpired: (url) => {
      expired.push(url);
      tokens.delete(url);
    },
  };
}
