// The card of a bot's or webhook's embed.
import { useState } from "react";
import { LINK_HOSTS } from "../../../core/outsideServices";
import { EMBED_STATUS_COLORS, splitDescription, type MessageEmbed } from "./embed";
import { proxiedPicture } from "../../../core/media/serverMedia";
import { useOpenLink } from "./LinkActions";
import { LINK_COLOR } from "./linkColor";

function EmbedPicture({ serverUrl, address }: { serverUrl: string; address: string }) {
  const [failed, setFailed] = useState(false);
  if (failed) return <div className="embed-picture-failed">Picture unavailable (a Discord link stops working after a while)</div>;
  return (
    <img
      src={proxiedPicture(serverUrl, address)}
      alt=""
      referrerPolicy="no-referrer"
      onError={() => setFailed(true)}
      style={{ maxHeight: 200, maxWidth: "100%", borderRadius: 4 }}
    />
  );
}

export function EmbedCard({ embed, serverUrl }: { embed: MessageEmbed; serverUrl: string }) {
  const openLink = useOpenLink();
  const description = embed.description ? splitDescription(embed.description, LINK_HOSTS.discordPictures) : null;
  return (
    <div
      className="message-embed"
      style={{
        display: "flex",
        maxWidth: 520,
        borderRadius: 6,
        overflow: "hidden",
        background: "var(--color2, #141414)",
        border: "1px solid var(--borderColor, #2e2e2e)",
      }}
    >
      <div data-testid="embed-bar" style={{ width: 4, flex: "none", background: EMBED_STATUS_COLORS[embed.status] }} />
      <div style={{ padding: "8px 12px", display: "flex", flexDirection: "column", gap: 4, minWidth: 0 }}>
        {embed.kicker && <div style={{ fontSize: 11, letterSpacing: 0.5, opacity: 0.7, textTransform: "uppercase" }}>{embed.kicker}</div>}
        {embed.title &&
          (embed.url ? (
            <a
              href={embed.url}
              onClick={(event) => {
                event.preventDefault();
                openLink(embed.url!);
              }}
              style={{ fontWeight: 600, color: LINK_COLOR }}
            >
              {embed.title}
            </a>
          ) : (
            <div style={{ fontWeight: 600 }}>{embed.title}</div>
          ))}
        {description?.text && <div style={{ whiteSpace: "pre-wrap", overflowWrap: "anywhere" }}>{description.text}</div>}
        {description?.pictures.map((address) => <EmbedPicture key={address} serverUrl={serverUrl} address={address} />)}
        {embed.fields.length > 0 && (
          <div style={{ display: "flex", flexWrap: "wrap", gap: "6px 16px" }}>
            {embed.fields.map((field, index) => (
              <div key={index} style={{ minWidth: 120 }}>
                <div style={{ fontSize: 12, fontWeight: 600 }}>{field.name}</div>
                <div style={{ fontSize: 13, whiteSpace: "pre-wrap", overflowWrap: "anywhere" }}>{field.value}</div>
              </div>
            ))}
          </div>
        )}
        {embed.footer && <div style={{ fontSize: 11, opacity: 0.6 }}>{embed.footer}</div>}
      </div>
    </div>
  );
}
