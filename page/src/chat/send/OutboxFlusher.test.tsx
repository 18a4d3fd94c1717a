import { render } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { ServerEntry } from "../../identity";
import { FLUSH_INTERVAL_MS, useOutboxFlusher, type OutboxFlusherOptions } from "./OutboxFlusher";
import type { Sender } from "./payload";

const me: Sender = { publicKey: "me", username: "Ann" };
const server = (url: string, extra: Partial<ServerEntry> = {}): ServerEntry => ({ id: url, name: url, url, ...extra });

function Flusher(props: { sender: Sender; servers: ServerEntry[] } & OutboxFlusherOptions) {
  useOutboxFlusher(props.sender, props.servers, props);
  return null;
}

let flush: ReturnType<typeof vi.fn<(sender: Sender, url: string) => Promise<void>>>;
beforeEach(() => {
  vi.useFakeTimers();
  flush = vi.fn(async () => {});
});
afterEach(() => vi.useRealTimers());

const flushed = () => flush.mock.calls.map(([, url]) => url);

it("flushes every usable server at once, every 15 s, and on online and focus", () => {
  const servers = [server("https://a"), server("https://p", { pending: true }), server("https://k", { kicked: true }), server("https://b")];
  render(<Flusher sender={me} servers={servers} enabled flush={flush} />);
  expect(flushed()).toEqual(["https://a", "https://b"]);

  vi.advanceTimersByTime(FLUSH_INTERVAL_MS - 1);
  expect(flush).toHaveBeenCalledTimes(2);
  vi.advanceTimersByTime(1);
  expect(flush).toHaveBeenCalledTimes(4);

  window.dispatchEvent(new Event("online"));
  window.dispatchEvent(new Event("focus"));
  expect(flush).toHaveBeenCalledTimes(8);
});

it("restarts for a changed server list but not for an equal one, and stops when unmounted", () => {
  const view = render(<Flusher sender={me} servers={[server("https://a")]} enabled flush={flush} />);
  view.rerender(<Flusher sender={{ ...me, username: "Bea" }} servers={[server("https://a")]} enabled flush={flush} />);
  expect(flush).toHaveBeenCalledTimes(1);
  view.rerender(<Flusher sender={me} servers={[server("https://a"), server("https://c")]} enabled flush={flush} />);
  expect(flushed()).toEqual(["https://a", "https://a", "https://c"]);
  vi.advanceTimersByTime(FLUSH_INTERVAL_MS);
  expect(flush).toHaveBeenCalledTimes(5);
  expect(flush.mock.calls[4]![0].username).toBe("Ann");

  view.unmount();
  vi.advanceTimersByTime(FLUSH_INTERVAL_MS * 2);
  window.dispatchEvent(new Event("focus"));
  expect(flush).toHaveBeenCalledTimes(5);
});

it("does nothing where the desktop host is absent", () => {
  render(<Flusher sender={me} servers={[server("https://a")]} enabled={false} flush={flush} />);
  vi.advanceTimersByTime(FLUSH_INTERVAL_MS * 3);
  window.dispatchEvent(new Event("online"));
  expect(flush).not.toHaveBeenCalled();
});
