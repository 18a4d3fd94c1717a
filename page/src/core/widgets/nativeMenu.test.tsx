import { cleanup, render } from "@testing-library/react";
import { afterEach, expect, test } from "vitest";
import { useNativeMenuOnlyInFields } from "./nativeMenu";

function Page() {
  useNativeMenuOnlyInFields();
  return (
    <div>
      <p data-testid="text">Plain text</p>
      <input data-testid="input" />
      <textarea data-testid="area" />
      <div data-testid="editable" contentEditable suppressContentEditableWarning>
        editable
      </div>
      <button data-testid="button">b</button>
    </div>
  );
}

afterEach(() => {
  window.getSelection()?.removeAllRanges();
  cleanup();
});

const rightClick = (element: Element) => {
  const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
  element.dispatchEvent(event);
  return event.defaultPrevented;
};

test.each([
  ["text", true],
  ["button", true],
  ["input", false],
  ["area", false],
  ["editable", false],
])("a right click on the %s suppresses the web view's menu: %s", (id, suppressed) => {
  const { getByTestId } = render(<Page />);
  expect(rightClick(getByTestId(id))).toBe(suppressed);
});

test("over selected text the web view's menu stays, for copying", () => {
  const { getByTestId } = render(<Page />);
  const range = document.createRange();
  range.selectNodeContents(getByTestId("text"));
  window.getSelection()!.addRange(range);
  expect(rightClick(getByTestId("text"))).toBe(false);
});
