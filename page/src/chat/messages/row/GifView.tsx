// A GIF message: the full picture with a star for the user's favourites.
import { Star } from "lucide-react";
import type { ChatMessage } from "../../../core/store/appStore";
import type { GifResult } from "../../../core/gif";
import "./row.css";

export interface GifViewProps {
  message: ChatMessage;
  favourite: boolean;
  onToggleFavourite?: (gif: GifResult, add: boolean) => void;
  onOpen?: (address: string) => void;
}

const str = (value: unknown, fallback: string) => (typeof value === "string" && value ? value : fallback);
const num = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

export function gifOf(message: ChatMessage): GifResult | null {
  const full = str(message.gifFullUrl, str(message.gifUrl, ""));
  if (!full) return null;
  return {
    id: full,
    gifUrl: str(message.gifUrl, full),
    gifFullUrl: full,
    gifWidth: num(message.gifWidth, 200),
    gifHeight: num(message.gifHeight, 150),
    altText: str(message.gifAltText, "GIF"),
  };
}

export function GifView({ message, favourite, onToggleFavourite, onOpen }: GifViewProps) {
  const gif = gifOf(message);
  if (!gif) return <span>{message.content}</span>;
  return (
    <div className="gif-message">
      <img
        src={gif.gifFullUrl}
        alt={gif.altText}
        width={gif.gifWidth}
        height={gif.gifHeight}
        referrerPolicy="no-referrer"
        onClick={() => onOpen?.(gif.gifFullUrl!)}
        className="gif-message-picture"
      />
      {onToggleFavourite && (
        <button
          type="button"
          aria-label={favourite ? "Remove from favourites" : "Add to favourites"}
          onClick={() => onToggleFavourite(gif, !favourite)}
          className="gif-message-star"
        >
          <Star size={18} fill={favourite ? "#faa61a" : "none"} color="#faa61a" />
        </button>
      )}
    </div>
  );
}
