// A short number both users compute from their two box public keys and compare over a
// channel they already trust.
import { base64ToBytes } from "./encoding";

// Bytewise order over the shorter length; on a tie the first argument stays first.
function comesFirst(a: Uint8Array, b: Uint8Array): boolean {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; i++) {
    if (a[i] !== b[i]) return a[i] < b[i];
  }
  return true;
}

export async function safetyNumber(keyA: string, keyB: string): Promise<string> {
  const a = base64ToBytes(keyA);
  const b = base64ToBytes(keyB);
  const [first, second] = comesFirst(a, b) ? [a, b] : [b, a];
  const joined = new Uint8Array(first.length + second.length);
  joined.set(first);
  joined.set(second, first.length);
  const digest = new DataView(await crypto.subtle.digest("SHA-256", joined));
  const groups: string[] = [];
  for (let i = 0; i < 5; i++) {
    groups.push(String(digest.getUint32(4 * i, false) % 100_000).padStart(5, "0"));
  }
  return groups.join(" ");
}
