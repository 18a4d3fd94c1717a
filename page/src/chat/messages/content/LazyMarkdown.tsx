// The markdown renderer and its parsers load with the first message that needs them; until
// then that message shows its text as written.
import { lazy, Suspense } from "react";
import type { MarkdownTextProps } from "./Markdown";
import "./content.css";

const Markdown = lazy(() => import("./Markdown").then((module) => ({ default: module.MarkdownText })));

export function MarkdownText(props: MarkdownTextProps) {
  return (
    <Suspense fallback={<span className="message-plain">{props.text}</span>}>
      <Markdown {...props} />
    </Suspense>
  );
}
