// Pictures of users: their own, else one of the default pictures chosen from their key.
import { useState, type CSSProperties } from "react";
import type { Member } from "../../core/store/appStore";
import { DEFAULT_AVATAR_GROUNDS, DEFAULT_AVATARS } from "./defaultAvatars";
import "./settings.css";

// 32-bit FNV-1a over the key's UTF-16 code units, each unit XORed in whole.
function fnv1a(text: string): number {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return hash >>> 0;
}

export function defaultAvatarFor(publicKey: string): string {
  if (!publicKey) return DEFAULT_AVATARS[0]!;
  return DEFAULT_AVATARS[fnv1a(publicKey) % DEFAULT_AVATARS.length]!;
}

/** The ground colour of the default picture chosen from the key. */
export function defaultAvatarGround(publicKey: string): string {
  if (!publicKey) return DEFAULT_AVATAR_GROUNDS[0]!;
  return DEFAULT_AVATAR_GROUNDS[fnv1a(publicKey) % DEFAULT_AVATAR_GROUNDS.length]!;
}

export function memberAvatar(member: Pick<Member, "avatarUrl" | "publicKey"> | null | undefined): string | undefined {
  if (!member) return undefined;
  return member.avatarUrl || defaultAvatarFor(member.publicKey);
}

/** A picture that falls back when there is no address or it fails to load. */
export function AvatarImage(props: { src: string | null | undefined; fallback: string; size: number; alt?: string; className?: string; style?: CSSProperties }) {
  const [failed, setFailed] = useState<string | null>(null);
  const src = props.src && failed !== props.src ? props.src : props.fallback;
  return (
    <img
      src={src}
      alt={props.alt ?? ""}
      width={props.size}
      height={props.size}
      onError={() => {
        if (props.src && src === props.src) setFailed(props.src);
      }}
      className={props.className ? `avatar-picture ${props.className}` : "avatar-picture"}
      style={{ width: props.size, height: props.size, ...props.style }}
    />
  );
}
