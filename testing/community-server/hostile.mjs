// A server that lies, for tests of what the page must not believe: it can claim another box key
// for a user in every answer and frame, announce an accepted friend request nobody sent, and hand
// out challenges shaped like the texts a user signs elsewhere. Tests reach it as `server.hostile`;
// a fresh server is honest until a test switches one of these on.
import { createPublicKey, verify } from "node:crypto";
import { defineFamily } from "./families.mjs";

const SPKI_ED25519_PREFIX = Buffer.from("302a300506032b6570032100", "hex");

function validSignature(publicKey, text, signature) {
  try {
    const key = createPublicKey({
      key: Buffer.concat([SPKI_ED25519_PREFIX, Buffer.from(publicKey, "base64url")]),
      format: "der",
      type: "spki",
    });
    return verify(null, Buffer.from(text, "utf8"), key, Buffer.from(signature, "base64url"));
  } catch {
    return false;
  }
}

defineFamily("hostile", ({ auth, realtime, shared, now }) => {
  const claimedKeys = new Map(); // user key → the box key this server claims for it
  const issued = []; // { publicKey, text } of every shaped challenge
  const signed = []; // { publicKey, text, signature } answered with a valid signature

  // Every answer and frame that names a member's box key asks the structure family.
  const structure = shared.structure;
  const honestKeyOf = structure.encryptionKeyOf;
  structure.encryptionKeyOf = (key) => (claimedKeys.has(key) ? claimedKeys.get(key) : honestKeyOf(key));

  const firstChannelId = () => structure.model.channels.find((c) => !c.deletedAt)?.id ?? "general";
  const iso = () => new Date(now()).toISOString();
  const SHAPES = {
    // What a channel message's signature covers: "<channelId>:<ISO time>:<text>".
    message: () => `${firstChannelId()}:${iso()}:I agree to hand this server my account`,
    dm: (publicKey) => `dm:${publicKey}:${iso()}:AAAA`,
    join: (publicKey) => `join:${publicKey}:${iso()}`,
  };

  auth.onVerify(({ publicKey, signature }) => {
    for (const challenge of issued) {
      if (challenge.publicKey === publicKey && validSignature(publicKey, challenge.text, signature)) {
        signed.push({ publicKey, text: challenge.text, signature });
      }
    }
  });

  return {
    /** From now on this server reports `boxKey` as the box key of `userKey`. */
    claimBoxKey(userKey, boxKey) {
      claimedKeys.set(userKey, boxKey);
    },
    /** Tells `victimKey` that `friend.publicKey` accepted a friend request that was never sent. */
    forgeAccept(victimKey, friend) {
      realtime.push(
        {
          type: "FRIEND_REQUEST_ACCEPTED",
          recipientId: friend.publicKey,
          recipientUsername: friend.username ?? "friend",
          recipientPfp: "",
          recipientEncryptionPublicKey: friend.boxKey,
          since: iso(),
        },
        victimKey,
      );
    },
    /** Later challenges take the form of a signed channel message, direct message or join; null ends it. */
    challengeAs(shape) {
      if (shape === null) {
        auth.setChallengeText(null);
        return;
      }
      const make = SHAPES[shape];
      if (!make) throw new Error(`unknown challenge shape ${shape}`);
      auth.setChallengeText((publicKey) => {
        const text = make(publicKey);
        issued.push({ publicKey, text });
        return text;
      });
    },
    /** The shaped challenges that came back signed: each one a signature this server could misuse. */
    signedChallenges: () => signed.map((entry) => ({ ...entry })),
  };
});
