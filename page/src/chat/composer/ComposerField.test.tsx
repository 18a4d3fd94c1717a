import { cleanup, fireEvent, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Composer } from "./Composer";
import { DmComposer } from "./DmComposer";
import { useDraftsStore } from "./drafts";
import { identityValue, renderWithIdentity } from "./testing/harness";

beforeEach(() => useDraftsStore.setState({ drafts: {} }));
afterEach(cleanup);

// Both composers type into the one field; each row mounts one of them with its send spy.
const composers: [string, (onSend: () => boolean) => ReactNode][] = [
  ["the channel composer", (onSend) => <Composer serverUrl="https://chat.example" channelId="c1" members={[]} onSend={onSend} />],
  ["the direct-message composer", (onSend) => <DmComposer friendPublicKey="friend-a" onSend={onSend} />],
];

describe.each(composers)("%s's text field", (_name, mount) => {
  it("sends nothing on Enter while an input method is composing, and sends once it has finished", () => {
    const onSend = vi.fn(() => true);
    renderWithIdentity(mount(onSend));
    const field = screen.getByRole("textbox", { name: "Message" });
    fireEvent.change(field, { target: { value: "にほん" } });
    expect(fireEvent.keyDown(field, { key: "Enter", isComposing: true })).toBe(true);
    expect(onSend).not.toHaveBeenCalled();
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onSend).toHaveBeenCalledTimes(1);
  });

  it("takes the user's caret colour", () => {
    renderWithIdentity(mount(() => true), identityValue({ caretColor: "#ff8800" }));
    expect((screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement).style.caretColor).toBe("#ff8800");
  });
});
