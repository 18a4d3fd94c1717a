// Which focused elements take typing themselves, and which are buttons a space would press.
const TEXT_INPUT_TYPES = new Set(["", "text", "search", "email", "url", "tel", "password", "number"]);
const TEXT_ROLES = new Set([
  "menu",
  "menuitem",
  "menuitemcheckbox",
  "menuitemradio",
  "listbox",
  "option",
  "tab",
  "tablist",
  "slider",
  "spinbutton",
  "combobox",
  "textbox",
  "searchbox",
  "tree",
  "treeitem",
  "grid",
]);
const BUTTON_ROLES = new Set(["button", "link", "checkbox", "radio", "switch"]);

const inputType = (element: Element) => (element.getAttribute("type") ?? "").toLowerCase();

export function isTextField(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag === "INPUT" && TEXT_INPUT_TYPES.has(inputType(element))) return true;
  if ((element as HTMLElement).isContentEditable || element.getAttribute("contenteditable") === "true") return true;
  return TEXT_ROLES.has(element.getAttribute("role") ?? "");
}

export function isButtonLike(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  if (tag === "BUTTON" || tag === "A" || tag === "SUMMARY") return true;
  if (tag === "INPUT" && !TEXT_INPUT_TYPES.has(inputType(element))) return true;
  return BUTTON_ROLES.has(element.getAttribute("role") ?? "");
}
