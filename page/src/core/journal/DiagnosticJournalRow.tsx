import { useEffect, useState } from "react";
import { Button } from "../widgets/Button";
import { getJournalStatus, openJournalFolder, type JournalStatus, type PreviousSession } from "./journal";
import "./journal.css";

const STORED_HERE = " Stored on this PC only; if something goes wrong, send the folder to whoever is helping.";

export function previousRunSentence(previous: PreviousSession | null | undefined): string {
  if (!previous) return "No earlier run is recorded yet.";
  const last =
    typeof previous.lastRecordMs === "number"
      ? ` Last activity: ${new Date(previous.lastRecordMs).toLocaleString()}.`
      : "";
  if (previous.endedCleanly === true) return "The last run closed normally." + last;
  if (previous.updating === true) return "The last run ended to install an update." + last;
  if (previous.bootRelation === "pc_restarted") {
    return (
      "The last run was cut off and the PC has restarted since: a power loss, a crash of the whole PC, or a forced restart." +
      last
    );
  }
  if (previous.bootRelation === "same_boot") {
    return (
      "The last run was cut off without closing, though the PC had not restarted: the app crashed or was ended, or Windows shut down with it open." +
      last
    );
  }
  return "The last run was cut off without closing." + last;
}

function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

// The "Diagnostic journal" settings row; shown only while the host's journal runs.
export function DiagnosticJournalRow() {
  const [status, setStatus] = useState<JournalStatus | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void getJournalStatus().then((answer) => {
      if (live) setStatus(answer);
    });
    return () => {
      live = false;
    };
  }, []);

  if (!status?.enabled) return null;

  const open = () => {
    openJournalFolder().then(
      () => setFailure(null),
      (error: unknown) => setFailure(errorText(error)),
    );
  };

  return (
    <div className="settings-row journal-row" data-testid="diagnostic-journal-row">
      <div className="journal-row-text">
        <span className="journal-row-title">Diagnostic journal</span>
        <span className="journal-row-status">
          {failure ?? previousRunSentence(status.previous) + STORED_HERE}
        </span>
      </div>
      <Button className="journal-open" onClick={open}>
        Open folder
      </Button>
    </div>
  );
}
