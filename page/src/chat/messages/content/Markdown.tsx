// Message markdown: the GitHub dialect with single line breaks kept. Raw HTML is shown as the
// text it is, and only http and https addresses become links.
import Markdown, { type Components } from "react-markdown";
import remarkBreaks from "remark-breaks";
import remarkGfm from "remark-gfm";
import type { ReactNode } from "react";
import { LINK_COLOR } from "./linkColor";

interface MdNode {
  type: string;
  value?: string;
  children?: MdNode[];
}

// HTML written in a message is text like any other.
function htmlAsText() {
  const walk = (node: MdNode) => {
    if (node.type === "html") node.type = "text";
    node.children?.forEach(walk);
  };
  return (tree: MdNode) => walk(tree);
}

const isHttp = (address: string | undefined): address is string => {
  if (!address) return false;
  try {
    const url = new URL(address);
    return url.protocol === "http:" || url.protocol === "https:";
  } catch {
    return false;
  }
};

export interface MarkdownTextProps {
  text: string;
  onOpenLink: (address: string) => void;
  /** Pictures render as their alt text (direct messages). */
  picturesAsText?: boolean;
  renderPicture?: (address: string, alt: string) => ReactNode;
}


const CODE_FONT = "ui-monospace, SFMono-Regular, Menlo, Consolas, monospace";

export function MarkdownText({ text, onOpenLink, picturesAsText, renderPicture }: MarkdownTextProps) {
  const components: Components = {
    p: ({ children }) => <span className="md-p" style={{ display: "block" }}>{children}</span>,
    a: ({ href, children }) =>
      isHttp(href) ? (
        <a
          href={href}
          onClick={(event) => {
            event.preventDefault();
            onOpenLink(href);
          }}
          style={{ color: LINK_COLOR, textDecoration: "underline" }}
        >
          {children}
        </a>
      ) : (
        <span>{children}</span>
      ),
    img: ({ src, alt }) => {
      const address = typeof src === "string" ? src : undefined;
      if (picturesAsText || !isHttp(address) || !renderPicture) return <span>{alt ?? ""}</span>;
      return <>{renderPicture(address, alt ?? "")}</>;
    },
    code: ({ children, className }) => (
      <code className={className} style={{ fontFamily: CODE_FONT, background: "var(--color3, #1c1c1c)", borderRadius: 4, padding: "0 3px" }}>
        {children}
      </code>
    ),
    pre: ({ children }) => (
      <pre style={{ fontFamily: CODE_FONT, background: "var(--color3, #1c1c1c)", borderRadius: 6, padding: 8, margin: "4px 0", overflowX: "auto", whiteSpace: "pre-wrap" }}>
        {children}
      </pre>
    ),
    blockquote: ({ children }) => (
      <blockquote style={{ margin: "2px 0", paddingLeft: 10, borderLeft: "3px solid var(--color7, #4a4a4a)" }}>{children}</blockquote>
    ),
  };
  return (
    <span className="message-markdown" style={{ display: "inline" }}>
      <Markdown
        remarkPlugins={[remarkGfm, remarkBreaks, htmlAsText]}
        components={components}
        skipHtml={false}
      >
        {text}
      </Markdown>
    </span>
  );
}
