// Pictures and videos under a message.
import { useEffect, useState } from "react";
import { fetchServerUpload, isServerUpload, proxiedPicture } from "./serverMedia";
import "./media.css";

// Object addresses of fetched uploads, kept for the page's run like the bytes themselves.
const objectUrls = new Map<string, string>();

function useServerUpload(serverUrl: string, address: string, withProgress: boolean) {
  const [state, setState] = useState<{ url: string | null; progress: number | null; failed: boolean }>(() => ({
    url: objectUrls.get(address) ?? null,
    progress: null,
    failed: false,
  }));
  useEffect(() => {
    if (objectUrls.has(address)) {
      setState({ url: objectUrls.get(address)!, progress: null, failed: false });
      return;
    }
    let live = true;
    fetchServerUpload(serverUrl, address, withProgress ? (progress) => live && setState((s) => ({ ...s, progress })) : undefined)
      .then((blob) => {
        const typed = withProgress && !blob.type.startsWith("video/") ? new Blob([blob], { type: "video/mp4" }) : blob;
        let url = objectUrls.get(address);
        if (!url) {
          url = URL.createObjectURL(typed);
          objectUrls.set(address, url);
        }
        if (live) setState({ url, progress: null, failed: false });
      })
      .catch(() => live && setState({ url: null, progress: null, failed: true }));
    return () => {
      live = false;
    };
  }, [serverUrl, address, withProgress]);
  return state;
}

interface PictureProps {
  serverUrl: string;
  address: string;
  alt?: string;
  onOpen?: (address: string, shownAs?: string) => void;
}

function ServerPicture({ serverUrl, address, alt, onOpen }: PictureProps) {
  const { url, failed } = useServerUpload(serverUrl, address, false);
  if (failed) return <span className="media-failed">{alt || address}</span>;
  if (!url) return <span className="media-loading">Loading…</span>;
  return <img src={url} alt={alt ?? ""} className="message-picture" onClick={() => onOpen?.(address, url)} />;
}

export function MessagePicture(props: PictureProps) {
  if (isServerUpload(props.address, props.serverUrl)) return <ServerPicture {...props} />;
  return (
    <img
      src={proxiedPicture(props.serverUrl, props.address)}
      alt={props.alt ?? ""}
      loading="lazy"
      referrerPolicy="no-referrer"
      className="message-picture"
      onClick={() => props.onOpen?.(props.address)}
    />
  );
}

function ServerVideo({ serverUrl, address }: { serverUrl: string; address: string }) {
  const { url, progress, failed } = useServerUpload(serverUrl, address, true);
  if (failed) return <span className="media-failed">{address}</span>;
  if (!url) return <span className="media-loading">{progress === null ? "Loading video…" : `Loading video… ${Math.round(progress * 100)}%`}</span>;
  return <video src={url} controls preload="metadata" className="message-video" />;
}

export function MessageVideo({ serverUrl, address }: { serverUrl: string; address: string }) {
  if (isServerUpload(address, serverUrl)) return <ServerVideo serverUrl={serverUrl} address={address} />;
  return <video src={address} controls preload="metadata" className="message-video" />;
}
