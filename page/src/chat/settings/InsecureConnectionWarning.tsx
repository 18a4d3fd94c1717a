// The red bar above a server reached without encryption.
import { ShieldAlert } from "lucide-react";
import { isSecureOrLocal } from "../../core/api";
import "./settings.css";

export const INSECURE_TEXT = "This server connection isn't encrypted — messages and login data travel in plain text.";

export function InsecureConnectionWarning({ serverUrl }: { serverUrl: string | null }) {
  if (!serverUrl || isSecureOrLocal(serverUrl)) return null;
  return (
    <div
      role="alert"
      data-testid="insecure-connection"
      className="insecure-connection"
    >
      <ShieldAlert size={16} />
      {INSECURE_TEXT}
    </div>
  );
}
