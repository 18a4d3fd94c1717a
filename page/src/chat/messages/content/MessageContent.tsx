// A message's text as the reader sees it: chips for mentions, formatted timestamps, custom
// emoji, markdown, links that ask before opening, copy buttons, and the cards and media below.
import { Fragment, useMemo, type ReactNode } from "react";
import { lookupShortcode, useShortcodeNames } from "../../pickers";
import { useUserInteraction } from "../../../core/UserInteractionProvider";
import { emojiAddress, memberLabel, useMessageRender, type MessageRenderContextValue } from "../renderContext";
import { isEmojiOnly } from "./emojiOnly";
import { GithubCardView, SpotifyCard, YoutubeCard } from "./LinkCards";
import { CopyLinkButton, useOpenLink } from "./LinkActions";
import { MarkdownText } from "./LazyMarkdown";
import { MessagePicture, MessageVideo } from "../../../core/media/Media";
import { formatTimestampToken } from "../../../core/timestamp";
import { tokenize, type Piece } from "./tokenize";
import "./content.css";

const MARKDOWN_CHARS = /[*_`~#[>\\]/;

/** The pieces of a message's text under the view's roles, bots and mode. */
export function usePieces(content: string): Piece[] {
  const { roles, bots, directMessage } = useMessageRender();
  return useMemo(() => tokenize(content, { roles, bots, directMessage }), [content, roles, bots, directMessage]);
}

const translucent = (color: string | undefined) => (color && /^#[0-9a-f]{6}$/i.test(color) ? `${color}33` : "rgba(88, 101, 242, 0.2)");

function UserMention({ publicKey, render }: { publicKey: string; render: MessageRenderContextValue }) {
  const member = render.members.get(publicKey) ?? null;
  const { openProfile } = useUserInteraction(publicKey, render.serverUrl, member);
  return (
    <span className="mention-chip mention mention-user" onClick={(event) => openProfile(event.currentTarget.getBoundingClientRect())}>
      @{memberLabel(render.members, publicKey)}
    </span>
  );
}

function InlinePiece({ piece, large, render }: { piece: Piece; large: boolean; render: MessageRenderContextValue }) {
  const openLink = useOpenLink();
  switch (piece.kind) {
    case "break":
      return <br />;
    case "code":
      return <MarkdownText text={piece.text} onOpenLink={openLink} />;
    case "text":
      return MARKDOWN_CHARS.test(piece.text) ? (
        <MarkdownText
          text={piece.text}
          onOpenLink={openLink}
          picturesAsText={render.directMessage}
          renderPicture={(address, alt) => <MessagePicture serverUrl={render.serverUrl} address={address} alt={alt} onOpen={render.openImage} />}
        />
      ) : (
        <span className="message-plain">{piece.text}</span>
      );
    case "userMention":
      return <UserMention publicKey={piece.key} render={render} />;
    case "everyone":
      return (
        <span className="mention-chip mention mention-everyone">
          @everyone
        </span>
      );
    case "roleMention":
      return (
        <span
          className="mention-chip mention mention-role"
          // The role's own colour.
          style={{ color: piece.role.color ?? "var(--mentionColor, #c9cdfb)", background: translucent(piece.role.color) }}
        >
          @{piece.role.name}
        </span>
      );
    case "botMention":
      return (
        <span className="mention-chip mention mention-bot" onClick={() => render.openBot?.(piece.bot.id)}>
          @{piece.bot.name}
        </span>
      );
    case "timestamp": {
      const shown = formatTimestampToken(piece.seconds, piece.style);
      return shown === null ? <span>{piece.raw}</span> : <span className="timestamp-token" title={piece.raw}>{shown}</span>;
    }
    case "emoji": {
      const custom = render.directMessage ? undefined : render.customEmoji.get(piece.name);
      const size = large ? 56 : 20;
      if (custom) {
        return (
          <img
            className="custom-emoji"
            src={emojiAddress(render.serverUrl, custom)}
            alt={piece.raw}
            title={piece.raw}
            width={size}
            height={size}
          />
        );
      }
      return <StandardEmoji name={piece.name} raw={piece.raw} />;
    }
    case "link":
    case "labelledLink":
      return (
        <a
          href={piece.url}
          onClick={(event) => {
            event.preventDefault();
            openLink(piece.url);
          }}
          className="message-link message-link-wrap"
        >
          {piece.kind === "labelledLink" ? piece.label : piece.url}
        </a>
      );
  }
}

const isShownAsLink = (piece: Piece) =>
  piece.kind === "labelledLink" || (piece.kind === "link" && piece.linkClass !== "picture" && piece.linkClass !== "video");

export interface MessageContentProps {
  content: string;
  pieces?: Piece[];
  /** Inline (a system message without line breaks). */
  inline?: boolean;
}

export function MessageContent({ content, pieces: given, inline }: MessageContentProps) {
  const render = useMessageRender();
  const openLink = useOpenLink();
  const own = usePieces(given ? "" : content);
  const pieces = given ?? own;
  const large = useMemo(() => isEmojiOnly(pieces, (name) => render.customEmoji.has(name) && !render.directMessage), [pieces, render]);

  const links = pieces.filter(isShownAsLink) as Extract<Piece, { kind: "link" | "labelledLink" }>[];
  const soleLink = links.length === 1 ? links[0] : undefined;
  const media = pieces.filter((p): p is Extract<Piece, { kind: "link" }> => p.kind === "link" && p.linkClass !== "link");
  const distinct = (kind: string) => [...new Set(media.filter((p) => p.linkClass === kind).map((p) => p.url))];

  const body: ReactNode[] = pieces.map((piece, index) => {
    if (piece.kind === "link" && (piece.linkClass === "picture" || piece.linkClass === "video")) return null;
    return (
      <Fragment key={index}>
        <InlinePiece piece={piece} large={large} render={render} />
        {piece === soleLink && <CopyLinkButton address={piece.url} />}
      </Fragment>
    );
  });

  const Wrapper = inline ? "span" : "div";
  // Most messages have no media: no lists are built for them.
  const cards = media.length === 0 ? [] : [
    ...distinct("youtube").map((url) => <YoutubeCard key={`y${url}`} url={url} onOpen={openLink} />),
    ...distinct("spotify").map((url) => <SpotifyCard key={`s${url}`} url={url} onOpen={openLink} />),
    ...distinct("github").map((url) => <GithubCardView key={`g${url}`} url={url} onOpen={openLink} />),
    ...distinct("picture").map((url) => <MessagePicture key={`p${url}`} serverUrl={render.serverUrl} address={url} onOpen={render.openImage} />),
    ...distinct("video").map((url) => <MessageVideo key={`v${url}`} serverUrl={render.serverUrl} address={url} />),
  ];
  return (
    <Wrapper className="message-content">
      <Wrapper className={large ? "message-text emoji-only" : "message-text"}>
        {body}
      </Wrapper>
      {links.length > 1 && (
        <div className="copy-links">
          {links.map((link, index) => (
            <CopyLinkButton key={index} address={link.url} />
          ))}
        </div>
      )}
      {cards.length > 0 && (
        <div className="media-row">
          {cards}
        </div>
      )}
    </Wrapper>
  );
}

// A name the base table lacks shows as written until the emoji data set's names arrive.
function StandardEmoji({ name, raw }: { name: string; raw: string }) {
  useShortcodeNames();
  return <span>{lookupShortcode(name) ?? raw}</span>;
}
