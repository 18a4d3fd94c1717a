// The "Extensions" settings tab: install add-on files, switch them on and off, remove them,
// and safe mode.
import { useRef, useState, useSyncExternalStore, type ChangeEvent } from "react";
import { Puzzle } from "lucide-react";
import { openMarketplace } from "../widgets/openMarketplace";
import { MAX_ADDON_BYTES } from "./manifest";
import {
  getApplyErrors,
  getSafeModeReason,
  setSafeMode,
  subscribeApplyErrors,
  subscribeSafeMode,
  type SafeModeReason,
} from "./runtime";
import { Banner, Row, Section, Switch } from "./settingsControls";
import "./addons.css";
import {
  getInstalled,
  installAddon,
  previewAddon,
  removeAddon,
  setAddonEnabled,
  subscribeExtensions,
  type PreviewResult,
} from "./store";
import { TRUST_TEXT } from "./trust";
import { Button } from "../widgets";

type Preview = Extract<PreviewResult, { ok: true }>;
interface Notice {
  text: string;
  error?: boolean;
}

const SAFE_MODE_TEXT: Record<SafeModeReason, string> = {
  chosen: "You turned safe mode on. Every add-on is switched off until you turn it back on.",
  crashed:
    "Lumetta did not finish starting the last time, so add-ons were switched off. Remove or turn off the one that caused it, then turn them back on.",
  url: "This session was opened with ?safe-mode, so add-ons are off. Open Lumetta without it to use them.",
};

const NOT_FROM_MARKETPLACE =
  "It did not come from the marketplace, so only install it if you trust whoever gave it to you. A theme can only change colours: it cannot run code or reach the internet.";

const SIGNATURE_MISMATCH =
  "The signature does not match: this file was changed after it was signed, so it cannot be installed. Download it again from the marketplace.";

function readText(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result ?? ""));
    reader.onerror = () => reject(reader.error);
    reader.readAsText(file);
  });
}

export function AddonSettings({ appVersion }: { appVersion?: string | null }) {
  const installed = useSyncExternalStore(subscribeExtensions, getInstalled, getInstalled);
  const safeReason = useSyncExternalStore(subscribeSafeMode, getSafeModeReason, getSafeModeReason);
  const applyErrors = useSyncExternalStore(subscribeApplyErrors, getApplyErrors, getApplyErrors);
  const [notice, setNotice] = useState<Notice | null>(null);
  const [pending, setPending] = useState<Preview | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  async function onFileChosen(event: ChangeEvent<HTMLInputElement>) {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Reset so that choosing the same file again is a change.
    input.value = "";
    setNotice(null);
    setPending(null);
    if (!file) return;
    if (file.size > MAX_ADDON_BYTES) {
      setNotice({ text: `That file is ${Math.round(file.size / 1000)} KB; add-ons can be at most 1000 KB.`, error: true });
      return;
    }
    let text: string;
    try {
      text = await readText(file);
    } catch {
      setNotice({ text: "That file could not be read.", error: true });
      return;
    }
    const preview = previewAddon(text, { appVersion });
    if (!preview.ok) setNotice({ text: `Not an add-on: ${preview.errors.join(". ")}.`, error: true });
    else setPending(preview);
  }

  function install(preview: Preview, enable: boolean) {
    const result = installAddon(preview.addon, { enable, appVersion });
    setPending(null);
    if (!result.ok) {
      setNotice({ text: result.errors.join(". "), error: true });
      return;
    }
    const verb = result.replaced ? "Updated" : "Installed";
    setNotice({ text: `${verb} "${preview.addon.name}"${enable ? " and turned it on" : ""}.` });
  }

  return (
    <div className="addon-settings">
      {safeReason && (
        <Banner tone="yellow" testId="safe-mode-banner">
          <strong>Safe mode is on</strong>
          <span>{SAFE_MODE_TEXT[safeReason]}</span>
          {safeReason !== "url" && (
            <div>
              <Button bold tone="neutral" onClick={() => setSafeMode(false)}>Turn add-ons back on</Button>
            </div>
          )}
        </Banner>
      )}

      {applyErrors.length > 0 && (
        <Banner tone="red" testId="apply-errors">
          <strong>Switched off because they could not be applied</strong>
          {applyErrors.map((error) => (
            <span key={error.id}>
              {error.id}: {error.message}
            </span>
          ))}
        </Banner>
      )}

      <Section title="Marketplace">
        <Row
          label="Find themes and add-ons"
          description="Browse and download from the Lumetta marketplace in your browser, then install the file below."
        >
          <Button bold tone="neutral" onClick={() => openMarketplace()}>Open marketplace</Button>
        </Row>
      </Section>

      <Section title={`Installed (${installed.length})`}>
        {installed.length === 0 ? (
          <Row
            label="Nothing installed yet"
            description="Add-ons you install appear here, where you can switch them on and off or remove them."
          />
        ) : (
          installed.map((item) => (
            <Row
              key={item.addon.id}
              label={`${item.addon.name}  v${item.addon.version}`}
              description={`${item.addon.kind} by ${item.addon.publisher.name} - ${TRUST_TEXT[item.trust]}`}
            >
              <Switch
                label={`Turn on ${item.addon.name}`}
                checked={item.enabled}
                disabled={safeReason !== null}
                onChange={(on) => setAddonEnabled(item.addon.id, on)}
              />
              <Button bold tone="quietDanger" onClick={() => removeAddon(item.addon.id)}>
                Remove
              </Button>
            </Row>
          ))
        )}
      </Section>

      <Section title="Install from a file">
        <Row
          label="Install an add-on file"
          description="Add-on files end in .lumetta-addon.json. You will see what it is before anything is installed."
        >
          <Button bold tone="neutral" onClick={() => picker.current?.click()}>Choose file...</Button>
          <input
            ref={picker}
            data-testid="addon-file-input"
            type="file"
            accept=".json,application/json"
            className="addon-file-input"
            onChange={(event) => void onFileChosen(event)}
          />
        </Row>
        {notice && (
          <div role="status" className={notice.error ? "addon-notice addon-notice-error" : "addon-notice"}>
            {notice.text}
          </div>
        )}
        {pending && (
          <InstallConfirmation
            preview={pending}
            onInstall={(enable) => install(pending, enable)}
            onCancel={() => setPending(null)}
          />
        )}
      </Section>

      <Section title="Safe mode">
        <Row
          label="Safe mode"
          description="Switches every add-on off so you can fix or remove one that causes trouble. Add ?safe-mode to the address to start that way."
        >
          <Switch
            label="Safe mode"
            checked={safeReason !== null}
            disabled={safeReason === "url"}
            onChange={(on) => setSafeMode(on)}
          />
        </Row>
      </Section>
    </div>
  );
}

function InstallConfirmation(props: { preview: Preview; onInstall: (enable: boolean) => void; onCancel: () => void }) {
  const { addon, trust, compatible, existing } = props.preview;
  const url = addon.publisher.url ? ` (${addon.publisher.url})` : "";
  const installable = compatible && trust !== "invalid";
  return (
    <Banner tone={trust === "verified" ? "green" : "yellow"} testId="install-confirmation">
      <strong>Install "{addon.name}"?</strong>
      <span>{`${addon.kind} - version ${addon.version} - by ${addon.publisher.name}${url}`}</span>
      {addon.description !== "" && <span className="addon-description">{addon.description}</span>}
      {trust === "invalid" ? (
        <span className="addon-signature-mismatch">{SIGNATURE_MISMATCH}</span>
      ) : (
        <span>{`${TRUST_TEXT[trust]}.${trust === "verified" ? "" : ` ${NOT_FROM_MARKETPLACE}`}`}</span>
      )}
      {existing && <span>{`This replaces the version you have (v${existing.version}).`}</span>}
      {!compatible && <span>{`It needs Lumetta ${addon.engines?.lumetta} or newer. Update Lumetta first.`}</span>}
      <div className="addon-buttons">
        {installable && (
          <>
            <Button bold tone="primary" onClick={() => props.onInstall(true)}>
              Install and turn on
            </Button>
            <Button bold tone="neutral" onClick={() => props.onInstall(false)}>Install</Button>
          </>
        )}
        <Button bold tone="neutral" onClick={props.onCancel}>Cancel</Button>
      </div>
    </Banner>
  );
}

export const ADDON_SETTINGS_TAB = {
  id: "extensions",
  title: "Extensions",
  description: "Themes and add-ons",
  group: "App",
  icon: Puzzle,
  component: AddonSettings,
} as const;
