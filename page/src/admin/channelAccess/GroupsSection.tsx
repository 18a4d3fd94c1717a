// The live channel groups: rename, delete (with its channels) and create.
import { useState } from "react";
import type { ChannelGroup } from "../../core/store/appStore";
import type { WriteOutcome } from "../adminRequest";
import { writeFailure } from "./channelGroupsApi";
import { Button, ConfirmDialog, ErrorLine, TextField } from "../../core/widgets";
import "./channelAccess.css";

export const GROUPS_FORBIDDEN = "You don't have permission to manage channel groups.";

export interface GroupActions {
  create(name: string): Promise<WriteOutcome>;
  rename(id: string, name: string): Promise<WriteOutcome>;
  remove(id: string): Promise<WriteOutcome>;
}

export function GroupsSection(props: { groups: ChannelGroup[] | null; canManage: boolean; actions: GroupActions }) {
  const [editing, setEditing] = useState<{ id: string; name: string } | null>(null);
  const [deleting, setDeleting] = useState<ChannelGroup | null>(null);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [newName, setNewName] = useState("");
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function create() {
    const name = newName.trim();
    if (!name || creating) return;
    setCreating(true);
    setError(null);
    const outcome = await props.actions.create(name);
    setCreating(false);
    if (outcome.ok) setNewName("");
    else setError(writeFailure(outcome, GROUPS_FORBIDDEN, "Could not create that group."));
  }

  async function saveRename(group: ChannelGroup) {
    const name = editing?.name.trim() ?? "";
    if (!name || name === group.name.trim()) return setEditing(null);
    setBusyId(group.id);
    setError(null);
    const outcome = await props.actions.rename(group.id, name);
    setBusyId(null);
    if (outcome.ok) setEditing(null);
    else setError(writeFailure(outcome, GROUPS_FORBIDDEN, "Could not rename that group."));
  }

  async function confirmDelete(group: ChannelGroup) {
    setBusyId(group.id);
    setError(null);
    const outcome = await props.actions.remove(group.id);
    setBusyId(null);
    setDeleting(null);
    if (!outcome.ok) setError(writeFailure(outcome, GROUPS_FORBIDDEN, "Could not delete that group."));
  }

  return (
    <section>
      <div className="section-title">Channel Groups</div>
      <ErrorLine text={error} />
      {props.groups === null ? (
        <div role="status" aria-label="Loading" className="muted-text">
          Loading…
        </div>
      ) : props.groups.length === 0 ? (
        <div className="muted-text">No channel groups yet.</div>
      ) : (
        props.groups.map((group) => {
          const busy = busyId === group.id;
          const isEditing = editing?.id === group.id;
          return (
            <div key={group.id} data-testid="group-row" className="list-row">
              {isEditing ? (
                <TextField compact
                  autoFocus
                  aria-label="Group name"
                  value={editing.name}
                  onChange={(e) => setEditing({ id: group.id, name: e.target.value })}
                  onKeyDown={(e) => e.key === "Enter" && void saveRename(group)}
                  className="access-grow"
                />
              ) : (
                <span className="access-grow">{group.name}</span>
              )}
              {props.canManage &&
                (isEditing ? (
                  <>
                    <Button onClick={() => setEditing(null)} disabled={busy}>
                      Cancel
                    </Button>
                    <Button tone="primary" onClick={() => void saveRename(group)} disabled={busy}>
                      Save
                    </Button>
                  </>
                ) : (
                  <>
                    <Button onClick={() => setEditing({ id: group.id, name: group.name })} disabled={busy}>
                      Rename
                    </Button>
                    <Button tone="danger" onClick={() => setDeleting(group)} disabled={busy}>
                      Delete
                    </Button>
                  </>
                ))}
            </div>
          );
        })
      )}
      {props.canManage && (
        <div className="group-new">
          <TextField compact
            aria-label="New group name"
            placeholder="New group name..."
            value={newName}
            onChange={(e) => setNewName(e.target.value)}
            onKeyDown={(e) => e.key === "Enter" && void create()}
            className="access-grow"
          />
          <Button tone="primary" onClick={() => void create()} disabled={!newName.trim() || creating}>
            {creating ? "Creating…" : "New Group"}
          </Button>
        </div>
      )}
      <ConfirmDialog
        open={deleting !== null}
        title={`Delete “${deleting?.name ?? ""}”?`}
        text="This also deletes every channel currently in this group. Nothing is destroyed — channels can be restored individually, or the whole group can be restored from Deleted Channel Groups below."
        confirmLabel="Delete Group"
        busyLabel="Deleting…"
        busy={deleting !== null && busyId === deleting.id}
        onConfirm={() => deleting && void confirmDelete(deleting)}
        onCancel={() => setDeleting(null)}
      />
    </section>
  );
}
