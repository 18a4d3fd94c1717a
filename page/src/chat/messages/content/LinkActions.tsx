// Opening a link asks first; copying one confirms for a moment.
import { createContext, useCallback, useContext, useEffect, useState, type ReactNode } from "react";
import { ModalDialog, openExternalAddress } from "../../../core/widgets";
import "./content.css";

const OpenLinkContext = createContext<(address: string) => void>(() => {});

export const useOpenLink = () => useContext(OpenLinkContext);

/** Gives its subtree `useOpenLink`, which asks before handing an address to the system browser. */
export function ExternalLinkProvider({ children }: { children: ReactNode }) {
  const [address, setAddress] = useState<string | null>(null);
  const ask = useCallback((next: string) => setAddress(next), []);
  const close = () => setAddress(null);
  return (
    <OpenLinkContext.Provider value={ask}>
      {children}
      <ModalDialog open={address !== null} onClose={close} title="Open external link?">
        <div className="link-address">{address}</div>
        <div className="button-row">
          <button type="button" onClick={close}>
            Cancel
          </button>
          <button
            type="button"
            onClick={() => {
              if (address) openExternalAddress(address);
              close();
            }}
          >
            Open
          </button>
        </div>
      </ModalDialog>
    </OpenLinkContext.Provider>
  );
}

export const COPIED_MS = 1_500;

export function CopyLinkButton({ address }: { address: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <button
      type="button"
      className="copy-link"
      title={address}
      onClick={() => {
        navigator.clipboard
          ?.writeText(address)
          .then(() => setCopied(true))
          .catch(() => undefined);
      }}
    >
      {copied ? "Copied" : "Copy link"}
    </button>
  );
}
