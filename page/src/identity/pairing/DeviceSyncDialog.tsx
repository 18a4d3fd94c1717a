// "Sync to Mobile": the identity as a device-sync payload under a fresh 8-character code,
// shown as a QR code for two minutes. The code and the image live only while shown.
import { useEffect, useRef, useState } from "react";
import { ModalDialog } from "../../core/widgets";
import { exportSyncPayload } from "./identityExport";
import type { Identity } from "../storage/identityRecord";
import { Button } from "../../core/widgets/Button";
import { ErrorLine } from "../../core/widgets/ErrorLine";
import "../onboarding/onboarding.css";
import "./pairing.css";
import { messageOr } from "../onboarding/onboardingTexts";
import { qrDataUrl } from "./qrImage";
import { generateSyncCode } from "./syncCode";

export const SYNC_CODE_SECONDS = 120;

type SyncState =
  | { status: "generating" }
  | { status: "shown"; code: string; qrImage: string; remaining: number }
  | { status: "expired" }
  | { status: "failed"; error: string };

export interface DeviceSyncDialogProps {
  open: boolean;
  onClose: () => void;
  identity: Identity;
}

export function DeviceSyncDialog({ open, onClose, identity }: DeviceSyncDialogProps) {
  const [state, setState] = useState<SyncState>({ status: "generating" });
  const run = useRef(0);
  const latestIdentity = useRef(identity);
  latestIdentity.current = identity;

  async function generate() {
    const myRun = ++run.current;
    setState({ status: "generating" });
    try {
      const code = generateSyncCode();
      const payload = await exportSyncPayload(latestIdentity.current, code);
      const qrImage = await qrDataUrl(JSON.stringify(payload));
      if (myRun === run.current) setState({ status: "shown", code, qrImage, remaining: SYNC_CODE_SECONDS });
    } catch (failure) {
      if (myRun === run.current) setState({ status: "failed", error: messageOr(failure, "Could not generate sync code") });
    }
  }

  useEffect(() => {
    if (!open) return;
    void generate();
    return () => {
      // Closing forgets the code; a generation still under way is dropped when it ends.
      run.current++;
      setState({ status: "generating" });
    };
  }, [open]);

  const counting = state.status === "shown";
  useEffect(() => {
    if (!counting) return;
    const timer = setInterval(() => {
      setState((current) => {
        if (current.status !== "shown") return current;
        return current.remaining <= 1 ? { status: "expired" } : { ...current, remaining: current.remaining - 1 };
      });
    }, 1000);
    return () => clearInterval(timer);
  }, [counting]);

  return (
    <ModalDialog
      open={open}
      onClose={onClose}
      title="Sync to Mobile"
      description="Copy your identity to the Lumetta mobile app — no email, no file transfer."
      width={380}
    >
      <div className="sync-body">
        {state.status === "generating" && <p className="onboarding-text">Generating…</p>}
        {state.status === "shown" && (
          <>
            <img src={state.qrImage} alt="Sync code" width={240} height={240} className="pairing-code-image" />
            <p className="onboarding-text">Enter this code on your phone</p>
            <div data-testid="sync-code" className="sync-code">
              {state.code}
            </div>
            <p className="sync-expiry">Expires in {state.remaining}s</p>
          </>
        )}
        {state.status === "expired" && (
          <>
            <p className="onboarding-text">Code expired.</p>
            <Button tone="secondary" size="tall" onClick={() => void generate()}>
              Generate new code
            </Button>
          </>
        )}
        {state.status === "failed" && <ErrorLine text={state.error} />}
        <p className="onboarding-hint">
          Your profile picture and per-server session tokens aren't included — your phone will fetch your picture and
          re-authenticate to each server automatically.
        </p>
      </div>
    </ModalDialog>
  );
}
