// Changes one character of a base64 text, keeping it valid base64.
export function flipOneCharacter(text: string, at = 2): string {
  const replacement = text[at] === "A" ? "B" : "A";
  return text.slice(0, at) + replacement + text.slice(at + 1);
}
