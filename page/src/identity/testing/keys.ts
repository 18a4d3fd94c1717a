// Fixed key material for tests: the first Ed25519 vector of RFC 8032 and a box key pair.
import nacl from "tweetnacl";

const hex = (text: string) => Uint8Array.from(text.match(/../g)!.map((pair) => parseInt(pair, 16)));

export const RFC8032_SEED = hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
export const RFC8032_PUBLIC = hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
// The signature of the empty message under that seed.
export const RFC8032_EMPTY_SIGNATURE = hex(
  "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b",
);
// PKCS#8 wraps the seed after a fixed 16-byte header (RFC 8410).
export const RFC8032_PKCS8 = Uint8Array.from([...hex("302e020100300506032b657004220420"), ...RFC8032_SEED]);

export const boxPair = (fill: number) => nacl.box.keyPair.fromSecretKey(new Uint8Array(32).fill(fill));
