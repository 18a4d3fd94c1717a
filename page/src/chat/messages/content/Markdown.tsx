// Message markdown: the GitHub dialect with single line breaks kept. Raw HTML is shown as the
// text it is, and only http and https addresses become links.
import Markdown, { type Components } from "react-markdown";
import remarkBreaks from "remark-breaks";
import remarkGfm from "remark-gfm";
import type { ReactNode } from "react";
import "./content.css";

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


export function MarkdownText({ text, onOpenLink, picturesAsText, renderPicture }: MarkdownTextProps) {
  const components: Components = {
    p: ({ children }) => <span className="md-p">{children}</span>,
    a: ({ href, children }) =>
      isHttp(href) ? (
        <a
          href={href}
          onClick={(event) => {
            event.preventDefault();
            onOpenLink(href);
          }}
          className="message-link"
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
      <code className={className ? `md-code ${className}` : "md-code"}>
        {children}
      </code>
    ),
    pre: ({ children }) => (
      <pre className="md-pre">
        {children}
      </pre>
    ),
    blockquote: ({ children }) => (
      <blockquote className="md-quote">{children}</blockquote>
    ),
  };
  return (
    <span className="message-markdown">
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
