// A friend's picture, or a round initial where there is none or it fails to load.
import { useState } from "react";

export function FriendAvatar({ src, name, size = 32 }: { src: string | null | undefined; name: string; size?: number }) {
  const [failed, setFailed] = useState<string | null>(null);
  const base = { width: size, height: size, borderRadius: "50%", flexShrink: 0 } as const;
  if (src && failed !== src) {
    return <img src={src} alt="" width={size} height={size} onError={() => setFailed(src)} style={{ ...base, objectFit: "cover" }} />;
  }
  return (
    <div
      aria-hidden
      style={{ ...base, display: "flex", alignItems: "center", justifyContent: "center", background: "var(--color5, #3a3a3a)", fontWeight: 700, fontSize: size * 0.45 }}
    >
      {[...(name || "?")][0]!.toUpperCase()}
    </div>
  );
}
