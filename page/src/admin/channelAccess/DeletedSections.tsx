// Soft-deleted channels and groups: restore them, or purge them for good.
import { useState, type ReactNode } from "react";
import type { WriteOutcome } from "../adminRequest";
import { plural, writeFailure, type DeletedChannel, type DeletedChannelGroup, type DeletedList } from "./channelGroupsApi";
import { ChannelTypeIcon } from "./ChannelTypeIcon";
import { Button, ConfirmDialog, ErrorLine } from "../../core/widgets";
import "./channelAccess.css";

const who = (name: string | undefined) => name || "someone no longer here";
const when = (time: string) => {
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? String(time) : date.toLocaleString();
};

interface RowActions {
  restore(id: string): Promise<WriteOutcome>;
  purge(id: string): Promise<WriteOutcome>;
}

interface Texts {
  forbiddenRestore: string;
  forbiddenPurge: string;
  failedRestore: string;
  failedPurge: string;
}

// Busy rows, the purge question and the section's one error line.
function useRowWork(actions: RowActions, texts: Texts) {
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  const [error, setError] = useState<string | null>(null);
  const run = async (id: string, kind: "restore" | "purge") => {
    setBusy((s) => new Set(s).add(id));
    setError(null);
    const outcome = await actions[kind](id);
    setBusy((s) => {
      const next = new Set(s);
      next.delete(id);
      return next;
    });
    if (!outcome.ok) {
      setError(
        kind === "restore"
          ? writeFailure(outcome, texts.forbiddenRestore, texts.failedRestore)
          : writeFailure(outcome, texts.forbiddenPurge, texts.failedPurge),
      );
    }
  };
  return { busy, error, run };
}

function Row(props: { icon?: ReactNode; name: string; detail: string; children: ReactNode }) {
  return (
    <div data-testid="deleted-row" className="list-row">
      {props.icon}
      <div className="deleted-text">
        <span>{props.name}</span>
        <span className="muted-text">{props.detail}</span>
      </div>
      {props.children}
    </div>
  );
}

export function DeletedChannelsSection(props: { list: DeletedList<DeletedChannel> | null; canPurge: boolean; actions: RowActions }) {
  const work = useRowWork(props.actions, {
    forbiddenRestore: "You don't have permission to restore channels.",
    forbiddenPurge: "You don't have permission to purge channels.",
    failedRestore: "Could not restore that channel.",
    failedPurge: "Could not purge that channel.",
  });
  const [purging, setPurging] = useState<DeletedChannel | null>(null);
  const items = props.list?.items ?? [];
  return (
    <section>
      <div className="section-title">Deleted Channels</div>
      <div className="muted-text">
        Deleted channels are kept with all of their messages until someone purges them. Restoring one brings its history back exactly as it was.
      </div>
      <ErrorLine text={work.error} />
      {items.length === 0 && props.list !== null && (
        <div className="muted-text">
          {props.list.forbidden ? "Viewing deleted channels requires the Delete Channels permission." : "No deleted channels."}
        </div>
      )}
      {items.map((channel) => (
        <Row
          key={channel.id}
          icon={<ChannelTypeIcon type={channel.type} />}
          name={channel.name}
          detail={`${plural(channel.messageCount, "message", "messages")} · deleted by ${who(channel.deletedByUsername)} · ${when(channel.deletedAt)}`}
        >
          <Button onClick={() => void work.run(channel.id, "restore")} disabled={work.busy.has(channel.id)}>
            Restore
          </Button>
          {props.canPurge && (
            <Button tone="danger" onClick={() => setPurging(channel)} disabled={work.busy.has(channel.id)}>
              Purge
            </Button>
          )}
        </Row>
      ))}
      <ConfirmDialog
        open={purging !== null}
        title={`Permanently delete #${purging?.name ?? ""}?`}
        text={`This destroys the channel and all ${purging?.messageCount ?? 0} of its messages. It cannot be undone and the channel can never be restored.`}
        confirmLabel="Purge Forever"
        busyLabel="Purging…"
        busy={purging !== null && work.busy.has(purging.id)}
        onConfirm={() => purging && void work.run(purging.id, "purge").then(() => setPurging(null))}
        onCancel={() => setPurging(null)}
      />
    </section>
  );
}

export function purgeGroupText(count: number): string {
  const taken = count === 0 ? "has no still-deleted channels left to take with it" : `all ${plural(count, "channel", "channels")} still deleted inside it, and their messages`;
  return `This destroys the group and ${taken}. It cannot be undone.`;
}

export function DeletedGroupsSection(props: {
  list: DeletedList<DeletedChannelGroup> | null;
  canManage: boolean;
  canPurge: boolean;
  actions: RowActions;
}) {
  const work = useRowWork(props.actions, {
    forbiddenRestore: "You don't have permission to restore channel groups.",
    forbiddenPurge: "You don't have permission to purge channel groups.",
    failedRestore: "Could not restore that group.",
    failedPurge: "Could not purge that group.",
  });
  const [purging, setPurging] = useState<DeletedChannelGroup | null>(null);
  const items = props.list?.items ?? [];
  return (
    <section>
      <div className="section-title">Deleted Channel Groups</div>
      <div className="muted-text">
        Deleting a group soft-deletes every channel that was in it too. Restoring the group brings it back empty — its channels come back on their own from the log above (or automatically, the moment any one of them is restored).
      </div>
      <ErrorLine text={work.error} />
      {items.length === 0 && props.list !== null && (
        <div className="muted-text">
          {props.list.forbidden ? "Viewing deleted channel groups requires the Manage Channel Groups permission." : "No deleted channel groups."}
        </div>
      )}
      {items.map((group) => (
        <Row
          key={group.id}
          name={group.name}
          detail={`${plural(group.deletedChannelCount, "channel", "channels")} still deleted · deleted by ${who(group.deletedByUsername)} · ${when(group.deletedAt)}`}
        >
          {props.canManage && (
            <Button onClick={() => void work.run(group.id, "restore")} disabled={work.busy.has(group.id)}>
              Restore
            </Button>
          )}
          {props.canPurge && (
            <Button tone="danger" onClick={() => setPurging(group)} disabled={work.busy.has(group.id)}>
              Purge
            </Button>
          )}
        </Row>
      ))}
      <ConfirmDialog
        open={purging !== null}
        title={`Permanently delete “${purging?.name ?? ""}”?`}
        text={purgeGroupText(purging?.deletedChannelCount ?? 0)}
        confirmLabel="Purge Forever"
        busyLabel="Purging…"
        busy={purging !== null && work.busy.has(purging.id)}
        onConfirm={() => purging && void work.run(purging.id, "purge").then(() => setPurging(null))}
        onCancel={() => setPurging(null)}
      />
    </section>
  );
}
