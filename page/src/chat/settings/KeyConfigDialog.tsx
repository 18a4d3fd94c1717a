// The keyboard-shortcut sheet: one row per action with its binding, capture of a new press,
// the overwrite question, reset, import and export.
import { useEffect, useRef, useState, type ChangeEvent } from "react";
import { Row, Section } from "../../core/addons/settingsControls";
import { defaultKeyBindings, DEFAULT_KEYBINDINGS, formatKeyBinding, KEY_ACTION_LABELS, KEY_ACTIONS, type KeyAction, type KeyBinding } from "../../core/keyBindings";
import { useAppStore } from "../../core/store/appStore";
import { readText } from "../../core/media/pictures";
import { captureKey, EXPORT_FILE_NAME, NOT_JSON, exportBindingsText, importBindings, overwriteBinding } from "./keyConfig";
import { Sheet } from "../../core/widgets/Sheet";
import { Button, ErrorLine } from "../../core/widgets";
import "./settings.css";

interface Conflict {
  action: KeyAction;
  other: KeyAction;
  binding: KeyBinding;
}

function download(name: string, text: string) {
  const url = URL.createObjectURL(new Blob([text], { type: "application/json" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export function KeyConfigDialog(props: { open: boolean; onClose(): void }) {
  const bindings = useAppStore((s) => s.keyBindings);
  const [capturing, setCapturing] = useState<KeyAction | null>(null);
  const [conflict, setConflict] = useState<Conflict | null>(null);
  const [error, setError] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const store = () => useAppStore.getState();

  useEffect(() => {
    if (!capturing) return;
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      const outcome = captureKey(event, capturing, store().keyBindings);
      if (outcome.kind === "ignore") return;
      if (outcome.kind === "conflict") setConflict({ action: capturing, other: outcome.other, binding: outcome.binding });
      if (outcome.kind === "store") store().setKeyBindings(outcome.bindings);
      setCapturing(null);
    };
    // Capture phase on the window: the press reaches nothing else.
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [capturing]);

  const close = () => {
    setCapturing(null);
    setConflict(null);
    setError(null);
    props.onClose();
  };

  const onImport = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.currentTarget.files?.[0];
    event.currentTarget.value = "";
    if (!file) return;
    let text: string;
    try {
      text = await readText(file);
    } catch {
      setError(NOT_JSON);
      return;
    }
    const result = importBindings(text);
    if (!result.ok) {
      setError(result.error);
      return;
    }
    setError(null);
    store().setKeyBindings(result.bindings);
  };

  return (
    <Sheet open={props.open} title="Keyboard Shortcuts" onDismiss={close}>
      <Section title="">
        {KEY_ACTIONS.map((action) => (
          <Row key={action} label={KEY_ACTION_LABELS[action]} description={capturing === action ? "Press keys… (Esc to cancel)" : formatKeyBinding(bindings[action])}>
            <Button
              bold
              tone="neutral"
              onClick={() => {
                setConflict(null);
                setCapturing(action);
              }}
            >
              Change
            </Button>
            <Button bold tone="neutral" onClick={() => store().setKeyBindings({ ...store().keyBindings, [action]: { ...DEFAULT_KEYBINDINGS[action]! } })}>Reset</Button>
          </Row>
        ))}
      </Section>
      {conflict && (
        <div role="alert" className="key-config-conflict">
          <span className="key-config-conflict-text">
            {formatKeyBinding(conflict.binding)}
            {" is already used by "}
            {`"${KEY_ACTION_LABELS[conflict.other]}"`}
            {". Overwrite it?"}
          </span>
          <Button
            bold
            tone="primary"
            onClick={() => {
              store().setKeyBindings(overwriteBinding(store().keyBindings, conflict.action, conflict.other, conflict.binding));
              setConflict(null);
            }}
          >
            Overwrite
          </Button>
          <Button bold tone="neutral" onClick={() => setConflict(null)}>Cancel</Button>
        </div>
      )}
      <Section title="Chat">
        <Row label="Edit Last Message" description="Press ↑ in an empty message box to edit your last message.">
          <kbd>↑</kbd>
        </Row>
      </Section>
      <ErrorLine text={error} />
      <div className="settings-row">
        <Button bold tone="neutral" onClick={() => store().setKeyBindings(defaultKeyBindings())}>Reset All</Button>
        <Button bold tone="neutral" onClick={() => fileInput.current?.click()}>Import</Button>
        <Button bold tone="neutral" onClick={() => download(EXPORT_FILE_NAME, exportBindingsText(store().keyBindings))}>Export</Button>
        <input ref={fileInput} type="file" accept="application/json,.json" hidden data-testid="controls-import" onChange={(e) => void onImport(e)} />
      </div>
    </Sheet>
  );
}
