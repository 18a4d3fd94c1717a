// The settings row that chooses the push-to-talk key: press the button, then the key.
import { useEffect, useState, useSyncExternalStore } from "react";
import { bindingFromEvent, formatKeyBinding } from "../../core/keyBindings";
import { pushToTalkKey, setPushToTalkKey, subscribePushToTalkKey } from "../call/pushToTalk";
import "./voice.css";

const MODIFIERS = new Set(["Shift", "Control", "Alt", "Meta"]);
export const PTT_KEY_HINT = "Hold it while Lumetta's window has focus to send. Esc cancels.";

export function PushToTalkKeyRow() {
  const stored = useSyncExternalStore(subscribePushToTalkKey, () => JSON.stringify(pushToTalkKey()));
  const [listening, setListening] = useState(false);
  useEffect(() => {
    if (!listening) return;
    const take = (event: KeyboardEvent) => {
      if (MODIFIERS.has(event.key)) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.key !== "Escape") setPushToTalkKey(bindingFromEvent(event));
      setListening(false);
    };
    window.addEventListener("keydown", take, true);
    return () => window.removeEventListener("keydown", take, true);
  }, [listening]);
  return (
    <div className="push-to-talk-row">
      <span className="voice-fill">Push-to-talk key</span>
      <button type="button" aria-label="Push-to-talk key" title={PTT_KEY_HINT} onClick={() => setListening(true)}>
        {listening ? "Press a key…" : formatKeyBinding(JSON.parse(stored))}
      </button>
    </div>
  );
}
