// Leaving a server and taking one off the list, each asked first: the question, the server's
// refusal in the same dialog, and the question for a server that cannot be reached.
import { useCallback, useState, type ReactNode } from "react";
import { Button, ErrorLine, ModalDialog } from "../../core/widgets";
import { useAppStore } from "../../core/store/appStore";
import { useIdentity, type ServerEntry } from "../../identity";
import { leaveServer } from "./leaveServer";
import { LeaveUnreachableDialog } from "./ServerStateDialogs";

type Question =
  | { kind: "leave" | "remove"; entry: ServerEntry; busy: boolean; error: string | null }
  | { kind: "unreachable"; entry: ServerEntry; answer: (remove: boolean) => void };

export interface LeaveServer {
  /** Asks, then leaves the server (POST /leave) and takes it off the list. */
  leave: (entry: ServerEntry) => void;
  /** Asks, then takes the server off this list only; the server is not told (its owner stays its owner). */
  remove: (entry: ServerEntry) => void;
  dialog: ReactNode;
}

export function useLeaveServer(): LeaveServer {
  const { deleteServer } = useIdentity();
  const [question, setQuestion] = useState<Question | null>(null);
  const leave = useCallback((entry: ServerEntry) => setQuestion({ kind: "leave", entry, busy: false, error: null }), []);
  const remove = useCallback((entry: ServerEntry) => setQuestion({ kind: "remove", entry, busy: false, error: null }), []);

  const confirm = async (entry: ServerEntry, kind: "leave" | "remove") => {
    if (kind === "remove") {
      const store = useAppStore.getState();
      if (store.activeServerUrl === entry.url) store.setActiveServerUrl(null);
      deleteServer(entry.url);
      setQuestion(null);
      return;
    }
    setQuestion({ kind, entry, busy: true, error: null });
    let refusal: string | null = null;
    const left = await leaveServer(entry, {
      deleteServer,
      confirmUnreachable: (target) => new Promise<boolean>((answer) => setQuestion({ kind: "unreachable", entry: target, answer })),
      refused: (text) => {
        refusal = text;
      },
    });
    setQuestion(left || refusal === null ? null : { kind, entry, busy: false, error: refusal });
  };

  let dialog: ReactNode = null;
  if (question?.kind === "unreachable") {
    dialog = <LeaveUnreachableDialog entry={question.entry} onAnswer={question.answer} />;
  } else if (question) {
    const { entry, kind, busy } = question;
    const leaving = kind === "leave";
    const close = () => {
      if (!busy) setQuestion(null);
    };
    dialog = (
      <ModalDialog
        open
        onClose={close}
        title={leaving ? `Leave ${entry.name}?` : `Remove ${entry.name}?`}
        description={
          leaving
            ? "You will no longer see its channels or messages. You can ask to join again with its address."
            : "It is taken off your list on this device only; the server and your ownership of it stay. Add it again with its address to return."
        }
      >
        <ErrorLine text={question.error} />
        <div className="button-row button-row-wrap">
          <ModalDialog.Cancel onPress={close} />
          <Button size="large" bold tone="danger" disabled={busy} onClick={() => void confirm(entry, kind)}>
            {leaving ? (busy ? "Leaving…" : "Leave Server") : "Remove Server"}
          </Button>
        </div>
      </ModalDialog>
    );
  }
  return { leave, remove, dialog };
}
