// Profiles: every signed-in key becomes a user; tests may set profiles directly.
import { createHash } from "node:crypto";

export function avatarPathFor(publicKey) {
  return `/avatars/${createHash("sha256").update(publicKey).digest("hex")}.webp`;
}

export function createUsers() {
  const users = new Map();

  function ensure(publicKey) {
    if (!users.has(publicKey)) {
      users.set(publicKey, {
        publicKey,
        username: `user-${publicKey.slice(0, 6)}`,
        nickname: null,
        pfp: avatarPathFor(publicKey),
        role: null,
        status: "online",
      });
    }
    return users.get(publicKey);
  }

  return {
    ensure,
    get: (publicKey) => users.get(publicKey) ?? null,
    set(publicKey, profile) {
      users.set(publicKey, { publicKey, ...profile });
    },
    register(router) {
      router.add("GET", "/users/:key", async ({ params }) => {
        const user = users.get(params.key);
        return user ? [200, user] : [404, { error: "User not found" }];
      });
    },
  };
}
