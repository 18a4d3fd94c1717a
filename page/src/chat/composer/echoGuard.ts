// Some input methods deliver the text just sent once more, right after the composer was
// emptied. Within 1.5 s of a send, a new text that starts with a sent text loses that prefix.
export const ECHO_WINDOW_MS = 1_500;

export interface RecentSends {
  texts: string[];
  at: number;
}

export const NO_RECENT_SENDS: RecentSends = { texts: [], at: 0 };

/** The memory after sending `text`: it, and each remembered text followed by it. */
export function rememberSend(memory: RecentSends, text: string, now: number): RecentSends {
  return { texts: [text, ...memory.texts.map((earlier) => earlier + text)], at: now };
}

/** The text to keep for an input event, and the memory after it. */
export function guardEcho(memory: RecentSends, next: string, now: number): { text: string; memory: RecentSends } {
  if (memory.texts.length > 0 && now - memory.at <= ECHO_WINDOW_MS && next.length >= 2) {
    const echoed = memory.texts
      .filter((sent) => sent !== "" && next.startsWith(sent))
      .sort((a, b) => b.length - a.length)[0];
    if (echoed !== undefined) {
      let rest = next.slice(echoed.length);
      if (rest.startsWith("\r\n")) rest = rest.slice(2);
      else if (rest.startsWith("\n")) rest = rest.slice(1);
      return { text: rest, memory: { texts: [echoed], at: memory.at } };
    }
  }
  return { text: next, memory: NO_RECENT_SENDS };
}
