// A friend's picture, or the default picture their key picks where there is none or it fails.
import { AvatarImage, defaultAvatarFor } from "../settings/avatar";

export function FriendAvatar({ src, publicKey, size = 32 }: { src: string | null | undefined; publicKey: string; size?: number }) {
  return <AvatarImage src={src || null} fallback={defaultAvatarFor(publicKey)} size={size} />;
}
