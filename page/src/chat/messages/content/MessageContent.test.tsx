import { afterEach, describe, expect, test, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MessageRenderContext, EMPTY_RENDER_CONTEXT, type MessageRenderContextValue } from "../renderContext";
import { UserInteractionProvider } from "../../../core/UserInteractionProvider";
import { ExternalLinkProvider } from "./LinkActions";
import { MessageContent } from "./MessageContent";
import { preloadModules } from "../../../core/testing/preloadModules";

preloadModules(() => import("./Markdown"), () => import("../../pickers/emojiSet"));

afterEach(cleanup);

// Code that loads on first use (the renderer, the emoji data set); a loaded machine can take a while.
const CODE_LOAD_MS = 5_000;

const KEY = "k".repeat(43);
const context: MessageRenderContextValue = {
  ...EMPTY_RENDER_CONTEXT,
  serverUrl: "https://chat.example",
  selfKey: "me",
  members: new Map([[KEY, { publicKey: KEY, username: "ann", nickname: "Annie" }]]),
  roles: [{ id: "r", name: "mods", color: "#ff0000" }],
  customEmoji: new Map([["blob", { id: "e1", name: "blob", url: "/emojis/blob.png" }]]),
};

function show(content: string, overrides: Partial<MessageRenderContextValue> = {}) {
  return render(
    <UserInteractionProvider>
      <MessageRenderContext.Provider value={{ ...context, ...overrides }}>
        <ExternalLinkProvider>
          <MessageContent content={content} />
        </ExternalLinkProvider>
      </MessageRenderContext.Provider>
    </UserInteractionProvider>,
  );
}

describe("MessageContent", () => {
  test("hostile input renders as text: no elements, handlers or script addresses from it", () => {
    const { container } = show(
      '<img src=x onerror="alert(1)"> **<script>alert(2)</script>** [x](javascript:alert(3)) ![p](javascript:alert(4)) \u202Eevil',
    );
    expect(container.querySelector("script, iframe, object, embed")).toBeNull();
    expect(container.querySelectorAll("img")).toHaveLength(0);
    for (const element of container.querySelectorAll("*")) {
      for (const attribute of element.attributes) {
        expect(attribute.name.startsWith("on")).toBe(false);
        expect(attribute.value.toLowerCase()).not.toContain("javascript:");
      }
    }
    expect(container.textContent).toContain('<img src=x onerror="alert(1)">');
    expect(container.textContent).toContain("<script>alert(2)</script>");
  });

  test("mentions become chips with names; the role in its colour", () => {
    show(`hi @${KEY} and @MODS and @everyone`);
    expect(screen.getByText("@Annie").className).toContain("mention-user");
    const role = screen.getByText("@mods");
    expect(role.style.background).toBe("rgba(255, 0, 0, 0.2)");
    expect(screen.getByText("@everyone").className).toContain("mention-everyone");
  });

  test("an unknown key shows its first 8 characters", () => {
    show(`@${"z".repeat(40)}`);
    expect(screen.getByText(`@${"z".repeat(8)}`)).toBeTruthy();
  });

  test("a labelled link asks before opening and has a copy button", () => {
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    show("read [the docs](https://example.org/docs)");
    fireEvent.click(screen.getByText("the docs"));
    expect(screen.getByText("Open external link?")).toBeTruthy();
    expect(screen.getByText("https://example.org/docs")).toBeTruthy();
    expect(open).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Open"));
    expect(open).toHaveBeenCalledWith("https://example.org/docs", "_blank", "noopener,noreferrer");
    expect(screen.getAllByText("Copy link")).toHaveLength(1);
  });

  test("several links get a row of copy buttons", () => {
    const { container } = show("https://a.org/ and https://b.org/");
    expect(container.querySelectorAll(".copy-links .copy-link")).toHaveLength(2);
  });

  test("a message of only emoji is large; custom emoji at 56 pixels then", () => {
    const { container } = show("🎉 :blob:");
    expect(container.querySelector(".emoji-only")).not.toBeNull();
    const img = container.querySelector("img.custom-emoji") as HTMLImageElement;
    expect(img.getAttribute("src")).toBe("https://chat.example/emojis/blob.png");
    expect(img.width).toBe(56);
    cleanup();
    const small = show("nice :blob:");
    expect(small.container.querySelector(".emoji-only")).toBeNull();
    expect((small.container.querySelector("img.custom-emoji") as HTMLImageElement).width).toBe(20);
  });

  test("in a direct message custom emoji and mentions are text, standard emoji shown", () => {
    const { container } = show(`:blob: :fire: @${KEY}`, { directMessage: true });
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toBe(`:blob: 🔥 @${KEY}`);
  });

  test("a standard emoji known only by its name in the data set shows once the data set has loaded", async () => {
    const { container } = show("hi :grinning_face: :flag_mayotte:");
    await waitFor(() => expect(container.textContent).toBe("hi 😀 🇾🇹"), { timeout: CODE_LOAD_MS });
  });

  test("markdown: bold, code and block quotes; single line breaks kept", async () => {
    const { container } = show("**bold** `code`\n> quoted\nline two");
    // The renderer loads with the first message that needs it.
    await waitFor(() => expect(container.querySelector("strong")?.textContent).toBe("bold"), { timeout: CODE_LOAD_MS });
    expect(container.querySelector("code")?.textContent).toBe("code");
    expect(container.querySelector("blockquote")).not.toBeNull();
    expect(container.querySelectorAll("br").length).toBeGreaterThan(0);
  });

  test("pictures leave the text and go through the server's picture proxy", () => {
    const { container } = show("look https://pics.example/cat.png");
    const img = container.querySelector("img") as HTMLImageElement;
    expect(img.getAttribute("src")).toBe(`https://chat.example/proxy-image?url=${encodeURIComponent("https://pics.example/cat.png")}`);
    expect(container.querySelector(".message-text")?.textContent).toBe("look ");
  });

  test("a timestamp token is formatted; one with 13 digits stays", () => {
    const { container } = show("<t:0:R> <t:1234567890123>");
    expect(container.textContent).toMatch(/days ago/);
    expect(container.textContent).toContain("<t:1234567890123>");
  });
});
