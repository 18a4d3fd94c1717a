// The dialogs of the moderation actions that take a reason or a duration. Each stays open on
// failure with the reason shown, and clears its form when it closes or succeeds.
import { useState } from "react";
import { ConfirmDialog, ErrorLine } from "../../core/widgets";
import { useAppStore } from "../../core/store/appStore";
import { refusalText, type WriteOutcome } from "../adminRequest";
import { DialogText, DurationPicker, ReasonField } from "./DialogParts";
import { banUntil, durationProblem, reasonField, type DurationForm, type ModerationAction } from "./moderationActions";
import { moderationApi } from "./moderationApi";

export interface ModerationDialogProps {
  open: boolean;
  onClose: () => void;
  serverUrl: string;
  targetPublicKey: string;
  targetName: string;
  /** The clock, for tests. */
  now?: () => number;
}

// A refused answer shows its reason, else the dialog's sentence; a failed request its message.
function failureText(outcome: WriteOutcome, fallback: string): string {
  if (outcome.ok) return "";
  if (outcome.status === null) return outcome.message ?? fallback;
  return refusalText(outcome, fallback);
}

function useDialogState<T>(initial: () => T) {
  const [form, setForm] = useState<T>(initial);
  const [reason, setReason] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const reset = () => {
    setForm(initial());
    setReason("");
    setError(null);
    setBusy(false);
  };
  return { form, setForm, reason, setReason, busy, setBusy, error, setError, reset };
}

async function submit(
  state: { setBusy: (b: boolean) => void; setError: (e: string | null) => void },
  send: () => Promise<WriteOutcome>,
  fallback: string,
  onSuccess: () => void,
) {
  state.setBusy(true);
  state.setError(null);
  const outcome = await send();
  state.setBusy(false);
  if (outcome.ok) onSuccess();
  else state.setError(failureText(outcome, fallback));
}

export function KickDialog(props: ModerationDialogProps) {
  const state = useDialogState(() => null);
  const close = () => {
    state.reset();
    props.onClose();
  };
  return (
    <ConfirmDialog
      open={props.open}
      onCancel={close}
      title={`Kick ${props.targetName}`}
      buttonSize="wide"
      confirmLabel="Kick Member"
      busyLabel="Kicking…"
      busy={state.busy}
      onConfirm={() =>
        void submit(state, () => moderationApi.kick(props.serverUrl, props.targetPublicKey, reasonField(state.reason)), "Failed to kick member", () => {
          useAppStore.getState().removeMember(props.serverUrl, props.targetPublicKey);
          close();
        })
      }
    >
      <DialogText>This will remove them from the server. They can rejoin if the server is open.</DialogText>
      <ReasonField value={state.reason} onChange={state.setReason} disabled={state.busy} />
      <ErrorLine text={state.error} />
    </ConfirmDialog>
  );
}

export function VoiceKickDialog(props: ModerationDialogProps) {
  const state = useDialogState(() => null);
  const close = () => {
    state.reset();
    props.onClose();
  };
  return (
    <ConfirmDialog
      open={props.open}
      onCancel={close}
      title={`Kick ${props.targetName} from Voice`}
      buttonSize="wide"
      confirmLabel="Kick from Voice"
      busyLabel="Kicking…"
      busy={state.busy}
      onConfirm={() =>
        void submit(
          state,
          () => moderationApi.voiceKick(props.serverUrl, props.targetPublicKey, reasonField(state.reason)),
          "Failed to kick from voice",
          close,
        )
      }
    >
      <DialogText>Disconnects them from their current voice channel. They can join again right away — this doesn't ban them.</DialogText>
      <ReasonField value={state.reason} onChange={state.setReason} disabled={state.busy} />
      <ErrorLine text={state.error} />
    </ConfirmDialog>
  );
}

const banForm = (): DurationForm => ({ banType: "permanent", amount: "7", unit: "days", until: "" });

export function BanDialog(props: ModerationDialogProps) {
  const now = props.now ?? Date.now;
  const state = useDialogState(banForm);
  const close = () => {
    state.reset();
    props.onClose();
  };
  const confirm = () => {
    const problem = durationProblem(state.form, now());
    if (problem) return state.setError(problem);
    const until = banUntil(state.form, now());
    void submit(
      state,
      () =>
        moderationApi.ban(props.serverUrl, props.targetPublicKey, {
          ...reasonField(state.reason),
          banType: state.form.banType,
          ...(until ? { banUntil: until } : {}),
        }),
      "Failed to ban member",
      () => {
        useAppStore.getState().removeMember(props.serverUrl, props.targetPublicKey);
        close();
      },
    );
  };
  return (
    <ConfirmDialog open={props.open} onCancel={close} title={`Ban ${props.targetName}`} buttonSize="wide" confirmLabel="Ban Member" busyLabel="Banning…" busy={state.busy} onConfirm={confirm}>
      <DialogText>Banned members cannot rejoin the server.</DialogText>
      <DurationPicker
        heading="Ban Duration"
        untilLabel="Ban Until"
        form={state.form}
        onChange={state.setForm}
        permanentAllowed
        units={["hours", "days", "weeks"]}
        latestMs={null}
        now={now()}
        disabled={state.busy}
      />
      <ReasonField value={state.reason} onChange={state.setReason} disabled={state.busy} />
      <ErrorLine text={state.error} />
    </ConfirmDialog>
  );
}

export function ModerationActionDialog(props: ModerationDialogProps & { action: ModerationAction; onSuccess?: () => void }) {
  const { action } = props;
  const now = props.now ?? Date.now;
  const initial = (): DurationForm => ({ banType: action.permanentAllowed ? "permanent" : "duration", amount: "1", unit: "days", until: "" });
  const state = useDialogState(initial);
  const close = () => {
    state.reset();
    props.onClose();
  };
  const confirm = () => {
    const problem = durationProblem(state.form, now(), action.longestMs);
    if (problem) return state.setError(problem);
    const until = banUntil(state.form, now(), action.longestMs);
    void submit(
      state,
      () =>
        moderationApi.timed(props.serverUrl, action.path, props.targetPublicKey, {
          ...reasonField(state.reason),
          banType: state.form.banType,
          ...(until ? { banUntil: until } : {}),
        }),
      "Action failed",
      () => {
        useAppStore.getState().patchMemberModeration(props.serverUrl, props.targetPublicKey, action.patch);
        props.onSuccess?.();
        close();
      },
    );
  };
  return (
    <ConfirmDialog
      open={props.open}
      onCancel={close}
      title={`${action.title} ${props.targetName}`}
      buttonSize="wide"
      confirmLabel={action.confirm}
      busyLabel={action.busy}
      busy={state.busy}
      onConfirm={confirm}
    >
      <DialogText>{action.description}</DialogText>
      <DurationPicker
        heading="Duration"
        untilLabel="Until"
        form={state.form}
        onChange={state.setForm}
        permanentAllowed={action.permanentAllowed}
        units={action.permanentAllowed ? ["hours", "days", "weeks"] : ["hours", "days"]}
        latestMs={action.longestMs === null ? null : now() + action.longestMs}
        now={now()}
        disabled={state.busy}
      />
      <ReasonField value={state.reason} onChange={state.setReason} disabled={state.busy} />
      <ErrorLine text={state.error} />
    </ConfirmDialog>
  );
}
