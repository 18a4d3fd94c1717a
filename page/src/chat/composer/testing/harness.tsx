// Test support: a composer inside an identity, and events jsdom does not build itself.
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { vi } from "vitest";
import { IdentityContext, type IdentityContextValue } from "../../../identity";
import { identityContextValue } from "../../../identity/testing/identityContext";

export const ME = "M".repeat(43);

export function identityValue(fields: Partial<IdentityContextValue["identity"]> = {}): IdentityContextValue {
  return identityContextValue({ publicKey: ME, username: "Ann", servers: [], sessionTokens: {}, favGifs: [], ...fields }, { servers: [] });
}

export function renderWithIdentity(node: ReactNode, identity = identityValue()) {
  const view = render(<IdentityContext.Provider value={identity}>{node}</IdentityContext.Provider>);
  return {
    ...view,
    rerenderWithIdentity: (next: ReactNode) => view.rerender(<IdentityContext.Provider value={identity}>{next}</IdentityContext.Provider>),
  };
}

/** Object addresses as a browser would hand them out. */
export function stubObjectUrls() {
  let next = 0;
  const revoked: string[] = [];
  URL.createObjectURL = vi.fn(() => `blob:test/${++next}`);
  URL.revokeObjectURL = vi.fn((uri: string) => void revoked.push(uri));
  return revoked;
}

export const picture = (name: string, type = "image/png") => new File(["x"], name, { type });

/** A drag or clipboard event carrying the given data. */
export function dataEvent(type: string, data: Partial<DataTransfer>): Event {
  const event = new Event(type, { bubbles: true, cancelable: true });
  const transfer = { dropEffect: "none", types: [], files: [], items: [], getData: () => "", ...data };
  Object.defineProperty(event, type === "paste" ? "clipboardData" : "dataTransfer", { value: transfer });
  return event;
}

export function clipboard(items: { type: string; file?: File }[], text = ""): Partial<DataTransfer> {
  return {
    items: items.map((item) => ({ type: item.type, kind: "file", getAsFile: () => item.file ?? null })) as unknown as DataTransferItemList,
    getData: (format: string) => (format === "text/plain" ? text : ""),
  };
}
