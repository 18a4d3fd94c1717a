// The card of a bot's or webhook's embed.
import { useState } from "react";
import { LINK_HOSTS } from "../../../core/outsideServices";
import { EMBED_STATUS_COLORS, splitDescription, type MessageEmbed } from "./embed";
import { proxiedPicture } from "../../../core/media/serverMedia";
import { useOpenLink } from "./LinkActions";
import "./content.css";

function EmbedPicture({ serverUrl, address }: { serverUrl: string; address: string }) {
  const [failed, setFailed] = useState(false);
  if (failed) return <div className="embed-picture-failed">Picture unavailable (a Discord link stops working after a while)</div>;
  return (
    <img
      src={proxiedPicture(serverUrl, address)}
      alt=""
      referrerPolicy="no-referrer"
      onError={() => setFailed(true)}
      className="message-embed-picture"
    />
  );
}

export function EmbedCard({ embed, serverUrl }: { embed: MessageEmbed; serverUrl: string }) {
  const openLink = useOpenLink();
  const description = embed.description ? splitDescription(embed.description, LINK_HOSTS.discordPictures) : null;
  return (
    <div className="message-embed">
      <div data-testid="embed-bar" className="message-embed-bar" style={{ background: EMBED_STATUS_COLORS[embed.status] }} />
      <div className="message-embed-body">
        {embed.kicker && <div className="message-embed-kicker">{embed.kicker}</div>}
        {embed.title &&
          (embed.url ? (
            <a
              href={embed.url}
              onClick={(event) => {
                event.preventDefault();
                openLink(embed.url!);
              }}
              className="message-embed-title message-embed-link"
            >
              {embed.title}
            </a>
          ) : (
            <div className="message-embed-title">{embed.title}</div>
          ))}
        {description?.text && <div className="message-embed-text">{description.text}</div>}
        {description?.pictures.map((address) => <EmbedPicture key={address} serverUrl={serverUrl} address={address} />)}
        {embed.fields.length > 0 && (
          <div className="message-embed-fields">
            {embed.fields.map((field, index) => (
              <div key={index} className="message-embed-field">
                <div className="message-embed-field-name">{field.name}</div>
                <div className="message-embed-field-value">{field.value}</div>
              </div>
            ))}
          </div>
        )}
        {embed.footer && <div className="message-embed-footer">{embed.footer}</div>}
      </div>
    </div>
  );
}
