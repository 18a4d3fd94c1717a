import { useEffect, useState } from "react";
import { getJournalStatus, openJournalFolder, type JournalStatus, type PreviousSession } from "./journal";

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
    <div className="settings-row" data-testid="diagnostic-journal-row" style={rowStyle}>
      <div style={{ display: "flex", flexDirection: "column", gap: 4, minWidth: 0 }}>
        <span style={{ color: "var(--color12, #fff)", fontWeight: 600 }}>Diagnostic journal</span>
        <span style={{ color: "var(--color11, #aaa)", fontSize: 13 }}>
          {failure ?? previousRunSentence(status.previous) + STORED_HERE}
        </span>
      </div>
      <button type="button" onClick={open} style={buttonStyle}>
        Open folder
      </button>
    </div>
  );
}

const rowStyle = {
  display: "flex",
  alignItems: "center",
  justifyContent: "space-between",
  gap: 16,
  padding: "12px 0",
} as const;

const buttonStyle = {
  flexShrink: 0,
  padding: "6px 12px",
  borderRadius: 6,
  border: "1px solid var(--borderColor, #333)",
  background: "var(--background, transparent)",
  color: "var(--color, #fff)",
  cursor: "pointer",
} as const;
