// Sample identities for the gate's tests.
import { serializeIdentity, type Identity } from "../storage/identityRecord";
import { bytesToBase64 } from "../keys/encoding";
import { RFC8032_PKCS8, boxPair } from "./keys";

const box = boxPair(5);

export const sampleIdentity = (): Identity => ({
  publicKey: "11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo",
  username: "ana",
  privateKeyBytes: Uint8Array.from(RFC8032_PKCS8),
  encryptionPublicKey: bytesToBase64(box.publicKey),
  encryptionPrivateKeyBytes: Uint8Array.from(box.secretKey),
  servers: [
    { id: "s1", name: "One", url: "https://one.example", pushEnabled: true },
    { id: "s2", name: "Two", url: "https://two.example", pending: true },
  ],
  sessionTokens: { "https://one.example": "token-one" },
  favGifs: [],
});

export const sampleFullText = () => serializeIdentity(sampleIdentity());
export const sampleSigningKeyB64 = bytesToBase64(RFC8032_PKCS8);
export const sampleBoxKeyB64 = bytesToBase64(box.secretKey);
