// Opening a link asks first; copying one confirms for a moment.
import { createContext, useCallback, useContext, useEffect, useState, type ReactNode } from "react";
import { ModalDialog, openExternalAddress } from "../../../core/widgets";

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
        <div style={{ wordBreak: "break-all", opacity: 0.85 }}>{address}</div>
        <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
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
      style={{ fontSize: 11, padding: "1px 6px", marginLeft: 4, borderRadius: 4 }}
    >
      {copied ? "Copied" : "Copy link"}
    </button>
  );
}
