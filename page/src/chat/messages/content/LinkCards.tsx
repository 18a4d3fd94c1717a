// Cards for YouTube, Spotify and GitHub links.
import { useEffect, useState } from "react";
import { SPOTIFY_OPEN_URL, YOUTUBE_WATCH_URL } from "../../../core/outsideServices";
import { githubCard } from "./githubCard";
import { parseSpotify, parseYoutube, SPOTIFY_KIND_LABELS } from "./links";
import { fetchOembed, type OembedInfo, type OembedService } from "./oembed";

const cardStyle = {
  display: "flex",
  gap: 10,
  alignItems: "center",
  padding: 8,
  borderRadius: 8,
  border: "1px solid var(--borderColor, #2e2e2e)",
  background: "var(--color2, #141414)",
  cursor: "pointer",
  maxWidth: 360,
  boxSizing: "border-box",
} as const;
const titleStyle = { fontWeight: 600, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" } as const;
const smallStyle = { fontSize: 12, opacity: 0.7, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" } as const;

export const canonicalYoutube = (videoId: string) => `${YOUTUBE_WATCH_URL}?v=${encodeURIComponent(videoId)}`;
export const canonicalSpotify = (kind: string, id: string) =>
  `${SPOTIFY_OPEN_URL.replace(/\/+$/, "")}/${encodeURIComponent(kind)}/${encodeURIComponent(id)}`;

function useOembed(service: OembedService, address: string | null): OembedInfo | null | undefined {
  const [info, setInfo] = useState<OembedInfo | null | undefined>(undefined);
  useEffect(() => {
    if (!address) return;
    let live = true;
    setInfo(undefined);
    fetchOembed(service, address).then((answer) => live && setInfo(answer));
    return () => {
      live = false;
    };
  }, [service, address]);
  return info;
}

interface CardProps {
  url: string;
  onOpen: (address: string) => void;
}

export function YoutubeCard({ url, onOpen }: CardProps) {
  const link = parseYoutube(url);
  const info = useOembed("youtube", link ? canonicalYoutube(link.videoId) : null);
  if (!link || !info) return null;
  return (
    <div className="card-youtube" role="link" style={{ ...cardStyle, width: 360 }} onClick={() => onOpen(url)}>
      {info.thumbnail && <img src={info.thumbnail} alt="" width={128} height={96} style={{ objectFit: "cover", borderRadius: 4 }} referrerPolicy="no-referrer" />}
      <div style={{ minWidth: 0 }}>
        <div style={smallStyle}>YouTube</div>
        <div style={titleStyle}>{info.title}</div>
        {info.author && <div style={smallStyle}>{info.author}</div>}
      </div>
    </div>
  );
}

export function SpotifyCard({ url, onOpen }: CardProps) {
  const link = parseSpotify(url);
  const info = useOembed("spotify", link ? canonicalSpotify(link.kind, link.id) : null);
  if (!link || !info) return null;
  return (
    <div className="card-spotify" role="link" style={cardStyle} onClick={() => onOpen(url)}>
      {info.thumbnail && <img src={info.thumbnail} alt="" width={96} height={96} style={{ objectFit: "cover", borderRadius: 4 }} referrerPolicy="no-referrer" />}
      <div style={{ minWidth: 0 }}>
        <div style={smallStyle}>Spotify</div>
        <div style={titleStyle}>{info.title}</div>
        <div style={smallStyle}>{SPOTIFY_KIND_LABELS[link.kind]}</div>
      </div>
    </div>
  );
}

export function GithubCardView({ url, onOpen }: CardProps) {
  const card = githubCard(url);
  if (!card) return null;
  return (
    <div className="card-github" role="link" style={cardStyle} onClick={() => onOpen(url)}>
      <div style={{ minWidth: 0 }}>
        <div style={titleStyle}>{card.title}</div>
        <div style={smallStyle}>{card.subtitle}</div>
        {card.detail && <div style={smallStyle}>{card.detail}</div>}
      </div>
    </div>
  );
}
