// The reference by which one direct-message entry points at another: the first 16 bytes of
// the SHA-512 of its envelope text, as lowercase hex.
import nacl from "tweetnacl";

export function dmRef(envelope: string): string {
  const bytes = new Uint8Array(envelope.length);
  // The envelope is ASCII base64; the low 8 bits of each code are its bytes.
  for (let i = 0; i < envelope.length; i++) bytes[i] = envelope.charCodeAt(i) & 0xff;
  const digest = nacl.hash(bytes);
  let hex = "";
  for (let i = 0; i < 16; i++) hex += digest[i].toString(16).padStart(2, "0");
  return hex;
}
