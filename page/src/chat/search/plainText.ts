// A message's markdown as the words a reader sees, for one-line previews such as search hits:
// the markers go, link and picture labels stay, code keeps its text.
const MARKDOWN_SIGNS = /[*_`~#[>\\]/;

export function markdownAsPlainText(text: string): string {
  if (!MARKDOWN_SIGNS.test(text)) return text;
  // An escaped sign is the sign: held aside so that no rule below reads it as a marker.
  const escaped: string[] = [];
  const held = text.replace(/\\([\\`*_{}[\]()#+\-.!~>|])/g, (_w, sign: string) => `\uE000${escaped.push(sign) - 1}\uE001`);
  return (
    held
      // Fenced code: the code only.
      .replace(/^```[^\n]*\n([\s\S]*?)\n?```$/gm, "$1")
      // Pictures and links: their label (a picture without one, its address).
      .replace(/!\[([^\]]*)\]\(([^)\s]+)[^)]*\)/g, (_w, alt: string, url: string) => alt || url)
      .replace(/\[([^\]]+)\]\((?:[^)\s]+)[^)]*\)/g, "$1")
      // Headings, quotes and list marks at the start of a line.
      .replace(/^[ \t]{0,3}#{1,6}[ \t]+/gm, "")
      .replace(/^[ \t]{0,3}(?:>[ \t]?)+/gm, "")
      // Emphasis, strike-through and inline code around words.
      .replace(/(\*\*|__)(?=\S)([\s\S]*?\S)\1/g, "$2")
      .replace(/(\*|_)(?=\S)([\s\S]*?\S)\1(?![A-Za-z0-9])/g, "$2")
      .replace(/~~(?=\S)([\s\S]*?\S)~~/g, "$1")
      .replace(/`([^`\n]+)`/g, "$1")
      .replace(/\uE000(\d+)\uE001/g, (_w, index: string) => escaped[Number(index)] ?? "")
  );
}
