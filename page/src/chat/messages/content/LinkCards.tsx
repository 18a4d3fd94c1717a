// Cards for YouTube, Spotify and GitHub links.
import { useEffect, useState } from "react";
import { SPOTIFY_OPEN_URL, YOUTUBE_WATCH_URL } from "../../../core/outsideServices";
import { githubCard } from "./githubCard";
import { parseSpotify, parseYoutube, SPOTIFY_KIND_LABELS } from "./links";
import { fetchOembed, type OembedInfo, type OembedService } from "./oembed";
import "../../../core/widgets/looks.css";
import "./content.css";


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
    <div className="link-card card-youtube" role="link" onClick={() => onOpen(url)}>
      {info.thumbnail && <img src={info.thumbnail} alt="" width={128} height={96} className="link-card-picture" referrerPolicy="no-referrer" />}
      <div className="link-card-text">
        <div className="link-card-small ellipsis">YouTube</div>
        <div className="link-card-title ellipsis">{info.title}</div>
        {info.author && <div className="link-card-small ellipsis">{info.author}</div>}
      </div>
    </div>
  );
}

export function SpotifyCard({ url, onOpen }: CardProps) {
  const link = parseSpotify(url);
  const info = useOembed("spotify", link ? canonicalSpotify(link.kind, link.id) : null);
  if (!link || !info) return null;
  return (
    <div className="link-card card-spotify" role="link" onClick={() => onOpen(url)}>
      {info.thumbnail && <img src={info.thumbnail} alt="" width={96} height={96} className="link-card-picture" referrerPolicy="no-referrer" />}
      <div className="link-card-text">
        <div className="link-card-small ellipsis">Spotify</div>
        <div className="link-card-title ellipsis">{info.title}</div>
        <div className="link-card-small ellipsis">{SPOTIFY_KIND_LABELS[link.kind]}</div>
      </div>
    </div>
  );
}

export function GithubCardView({ url, onOpen }: CardProps) {
  const card = githubCard(url);
  if (!card) return null;
  return (
    <div className="link-card card-github" role="link" onClick={() => onOpen(url)}>
      <div className="link-card-text">
        <div className="link-card-title ellipsis">{card.title}</div>
        <div className="link-card-small ellipsis">{card.subtitle}</div>
        {card.detail && <div className="link-card-small ellipsis">{card.detail}</div>}
      </div>
    </div>
  );
}
