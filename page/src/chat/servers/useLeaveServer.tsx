// `leaveServer` with its question for a server that cannot be reached.
import { useCallback, useState, type ReactNode } from "react";
import { useIdentity, type ServerEntry } from "../../identity";
import { leaveServer } from "./leaveServer";
import { LeaveUnreachableDialog } from "./ServerStateDialogs";

export function useLeaveServer(): { leave: (entry: ServerEntry) => Promise<boolean>; dialog: ReactNode } {
  const { deleteServer } = useIdentity();
  const [asking, setAsking] = useState<{ entry: ServerEntry; answer: (remove: boolean) => void } | null>(null);
  const leave = useCallback(
    (entry: ServerEntry) =>
      leaveServer(entry, {
        deleteServer,
        confirmUnreachable: (target) => new Promise<boolean>((answer) => setAsking({ entry: target, answer })),
      }),
    [deleteServer],
  );
  const dialog = asking ? (
    <LeaveUnreachableDialog
      entry={asking.entry}
      onAnswer={(remove) => {
        asking.answer(remove);
        setAsking(null);
      }}
    />
  ) : null;
  return { leave, dialog };
}
