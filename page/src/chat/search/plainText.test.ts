import { describe, expect, test } from "vitest";
import { markdownAsPlainText } from "./plainText";

describe("markdown as plain text", () => {
  test.each([
    ["plain words stay as they are", "plain words stay as they are"],
    ["**bold** and *italic* and __under__ and _also_", "bold and italic and under and also"],
    ["~~gone~~ and `code here`", "gone and code here"],
    ["# Heading\n> quoted line", "Heading\nquoted line"],
    ["see [the docs](https://example.org/docs) now", "see the docs now"],
    ["![a cat](https://example.org/cat.png)", "a cat"],
    ["```js\nconst a = 1;\n```", "const a = 1;"],
    ["snake_case_name stays", "snake_case_name stays"],
    ["a literal \\*star\\*", "a literal *star*"],
    ["2 * 3 * 4", "2 * 3 * 4"],
  ])("%j", (input, shown) => {
    expect(markdownAsPlainText(input)).toBe(shown);
  });
});
