// One server's nickname for me, with its editor.
import { useState } from "react";
import { Row } from "../../core/addons/settingsControls";
import { useAppStore } from "../../core/store/appStore";
import type { ServerEntry } from "../../identity";
import { setNickname } from "./serverCalls";
import { Button, ErrorLine, TextField } from "../../core/widgets";
import "./settings.css";

export function NicknameRow(props: { server: ServerEntry; myKey: string; username: string }) {
  const { server, myKey } = props;
  const me = useAppStore((s) => s.members[server.url]?.find((m) => m.publicKey === myKey));
  const current = me ? me.nickname || props.username : "—";
  const [editing, setEditing] = useState(false);
  const [value, setValue] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const save = async () => {
    const nickname = value.trim();
    if (!nickname || busy) return;
    setBusy(true);
    setError(null);
    const result = await setNickname(server.url, nickname);
    setBusy(false);
    if (!result.ok) {
      setError(result.error);
      return;
    }
    useAppStore.getState().setMemberNickname(server.url, myKey, nickname);
    setEditing(false);
  };

  return (
    <div data-testid="nickname-row" className="nickname-row">
      <Row label={server.name} description={editing ? "" : current}>
        {editing ? (
          <>
            <TextField
              look="plain"
              aria-label={`Nickname on ${server.name}`}
              value={value}
              autoFocus
              onChange={(event) => setValue(event.currentTarget.value)}
              onEnter={() => void save()}
              className="nickname-field"
            />
            <Button bold tone="primary" disabled={busy || !value.trim()} onClick={() => void save()}>
              {busy ? "Saving…" : "Save"}
            </Button>
            <Button bold tone="neutral" onClick={() => setEditing(false)}>Cancel</Button>
          </>
        ) : (
          <Button
            bold
            tone="neutral"
            onClick={() => {
              setValue(current === "—" ? props.username : current);
              setError(null);
              setEditing(true);
            }}
          >
            Edit
          </Button>
        )}
      </Row>
      <ErrorLine text={error} size="small" />
    </div>
  );
}
