// The users blocked on every approved server, each with its server and an unblock button.
import { useEffect, useState } from "react";
import { ModalDialog } from "../../core/widgets";
import type { ServerEntry } from "../../identity";
import { FriendAvatar } from "../directMessages/FriendAvatar";
import { friendActions } from "./friendActions";
import { fetchBlockedUsers, type BlockedRow } from "./friendsApi";

interface ShownRow extends BlockedRow {
  serverUrl: string;
  serverName: string;
}

export async function loadBlockedRows(servers: readonly ServerEntry[]): Promise<ShownRow[]> {
  const answers = await Promise.all(
    servers
      .filter((s) => !s.pending)
      .map((server) =>
        fetchBlockedUsers(server.url).then(
          (rows) => rows.map((row) => ({ ...row, serverUrl: server.url, serverName: server.name })),
          () => [],
        ),
      ),
  );
  return answers.flat();
}

export interface BlockedUsersDialogProps {
  open: boolean;
  onClose: () => void;
  servers: readonly ServerEntry[];
}

export function BlockedUsersDialog({ open, onClose, servers }: BlockedUsersDialogProps) {
  const [rows, setRows] = useState<ShownRow[] | null>(null);
  useEffect(() => {
    if (!open) return;
    let live = true;
    setRows(null);
    void loadBlockedRows(servers).then((list) => live && setRows(list));
    return () => {
      live = false;
    };
    // Loaded once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const unblock = (row: ShownRow) => {
    friendActions.unblock(row.serverUrl, row.publicKey).then(
      () => setRows((list) => (list ?? []).filter((r) => !(r.serverUrl === row.serverUrl && r.publicKey === row.publicKey))),
      (error: unknown) => console.error("Failed to unblock user", error),
    );
  };

  return (
    <ModalDialog open={open} onClose={onClose} title="Blocked Users">
      <div data-testid="blocked-users" style={{ display: "flex", flexDirection: "column", gap: 6, maxHeight: 360, overflowY: "auto" }}>
        {rows === null
          ? "…"
          : rows.map((row) => (
              <div key={`${row.serverUrl}\n${row.publicKey}`} data-testid="blocked-row" style={{ display: "flex", alignItems: "center", gap: 8 }}>
                <FriendAvatar src={row.pfp} publicKey={row.publicKey} />
                <div style={{ flex: 1, minWidth: 0 }}>
                  <div style={{ fontWeight: 600 }}>{row.username}</div>
                  <div style={{ fontSize: 12, opacity: 0.7 }}>{row.serverName}</div>
                </div>
                <button type="button" onClick={() => unblock(row)}>
                  Unblock
                </button>
              </div>
            ))}
      </div>
      <div style={{ display: "flex", justifyContent: "flex-end" }}>
        <ModalDialog.Cancel onPress={onClose} label="Close" />
      </div>
    </ModalDialog>
  );
}
