// The five onboarding steps: choose, create-info, create-passphrase, import-passphrase and
// phone-sync. A new identity is only "ready" once it is stored; until then the screen keeps
// it (keys included) so that a failed store can be tried again without losing it.
import { lazy, Suspense, useState } from "react";
import { createIdentity } from "../keys/createIdentity";
import { loadKeysIntoHost } from "../keys/hostKeys";
import { identityFileName, importIdentityFile, isIdentityFileShape, type IdentityFile } from "../keys/identityFile";
import { parseIdentity, withoutPrivateKeys, type Identity } from "../storage/identityRecord";
import { loadStoredIdentity } from "../storage/identityStorage";
import { ChooseStep } from "./ChooseStep";
import { CreateInfoStep } from "./CreateInfoStep";
import { CreatePassphraseStep } from "./CreatePassphraseStep";
import { squareAvatar } from "../../core/media/pictures";
import { downloadText, readAsText } from "./fileHelpers";
import { ImportPassphraseStep } from "./ImportPassphraseStep";
import { Button } from "../../core/widgets/Button";
import { ErrorLine } from "../../core/widgets/ErrorLine";
import "./onboarding.css";
import { STORE_FAILED, messageOr } from "./onboardingTexts";

// Pairing with a phone loads when that step is first chosen.
const LanPairingScreen = lazy(() => import("../pairing/LanPairingScreen").then((m) => ({ default: m.LanPairingScreen })));

export type OnboardingStep = "choose" | "create-info" | "create-passphrase" | "import-passphrase" | "phone-sync";

const STEP_LINES: Record<OnboardingStep, string> = {
  choose: "Secure chat for gamers",
  "create-info": "Set up your identity",
  "create-passphrase": "Protect your identity",
  "import-passphrase": "Unlock your identity",
  "phone-sync": "Sync from your phone",
};

type Source = "create" | "import" | "phone" | "recover";

export interface OnboardingScreenProps {
  // Stores the identity and shows the application; rejects when the store failed.
  onIdentityReady: (identity: Identity) => Promise<void>;
  /** The first step shown (the choice, unless the user already chose). */
  firstStep?: OnboardingStep;
}

export function OnboardingScreen({ onIdentityReady, firstStep = "choose" }: OnboardingScreenProps) {
  const [step, setStep] = useState<OnboardingStep>(firstStep);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [username, setUsername] = useState("");
  const [pfp, setPfp] = useState<string | undefined>(undefined);
  const [passphrase, setPassphrase] = useState("");
  const [confirm, setConfirm] = useState("");
  const [importFile, setImportFile] = useState<IdentityFile | null>(null);
  const [importPassphrase, setImportPassphrase] = useState("");
  const [unsaved, setUnsaved] = useState<{ source: Source; identity: Identity } | null>(null);

  const go = (next: OnboardingStep) => {
    setError(null);
    setStep(next);
  };

  async function makeReady(source: Source, identity: Identity): Promise<void> {
    setUnsaved({ source, identity });
    try {
      await onIdentityReady(identity);
      setUnsaved(null);
    } catch {
      setError(STORE_FAILED);
    }
  }

  const unsavedFrom = (source: Source) => (unsaved?.source === source ? unsaved.identity : null);

  async function recover() {
    setBusy(true);
    setError(null);
    let recovered: Identity;
    try {
      const text = await loadStoredIdentity();
      if (text === null) {
        setError("No identity found in this device's credential store.");
        return;
      }
      const stored = parseIdentity(text);
      await loadKeysIntoHost(stored);
      recovered = withoutPrivateKeys(stored);
    } catch {
      setError("Failed to recover from credential store");
      return;
    } finally {
      setBusy(false);
    }
    await makeReady("recover", recovered);
  }

  async function pickIdentityFile(file: File) {
    setError(null);
    let text: string;
    try {
      text = await readAsText(file);
    } catch (failure) {
      setError(messageOr(failure, "Could not read identity file"));
      return;
    }
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      parsed = null;
    }
    if (!isIdentityFileShape(parsed)) {
      setError("Invalid identity file format");
      return;
    }
    setImportFile(parsed);
    setImportPassphrase("");
    if (unsaved?.source === "import") setUnsaved(null);
    go("import-passphrase");
  }

  async function pickPicture(file: File) {
    try {
      // Scaled like the settings' picture: a full-size photo would bloat every stored and sent profile.
      setPfp(await squareAvatar(file));
    } catch (failure) {
      setError(messageOr(failure, "Could not read the picture"));
    }
  }

  async function create() {
    if (busy || passphrase === "") return;
    const pending = unsavedFrom("create");
    if (pending) {
      // The keys (and the downloaded file) stay; only the name and picture may have changed.
      setBusy(true);
      setError(null);
      await makeReady("create", { ...pending, username: username.trim() || pending.username, pfp });
      setBusy(false);
      return;
    }
    if (passphrase !== confirm) return setError("Passphrases do not match");
    if (passphrase.length < 4) return setError("Passphrase must be at least 4 characters");
    setBusy(true);
    setError(null);
    const name = username.trim();
    let identity: Identity;
    try {
      const created = await createIdentity(name, pfp, passphrase);
      downloadText(JSON.stringify(created.file, null, 2), identityFileName(name), "application/json");
      identity = created.identity;
    } catch (failure) {
      setError(messageOr(failure, "Failed to create identity"));
      setBusy(false);
      return;
    }
    await makeReady("create", identity);
    setBusy(false);
  }

  async function unlock() {
    if (busy || !importFile) return;
    setBusy(true);
    setError(null);
    let identity = unsavedFrom("import");
    if (!identity) {
      try {
        identity = await importIdentityFile(importFile, importPassphrase);
      } catch (failure) {
        setError(messageOr(failure, "Failed to decrypt identity"));
        setBusy(false);
        return;
      }
    }
    await makeReady("import", identity);
    setBusy(false);
  }

  const phonePending = unsavedFrom("phone");

  return (
    <div className="onboarding-screen" data-testid="onboarding">
      <div className="onboarding-drag-strip" data-drag-region />
      <div className="onboarding-column onboarding-column-stretch">
        <div className="onboarding-head">
          <h1 className="onboarding-title">Lumetta</h1>
          <p className="onboarding-step-line">{STEP_LINES[step]}</p>
        </div>
        {step === "choose" && (
          <ChooseStep
            recovering={busy}
            onCreate={() => go("create-info")}
            onRecover={() => void recover()}
            onSyncFromPhone={() => go("phone-sync")}
            onImportFile={(file) => void pickIdentityFile(file)}
          />
        )}
        {step === "create-info" && (
          <CreateInfoStep
            username={username}
            pfp={pfp}
            onUsername={setUsername}
            onPicture={(file) => void pickPicture(file)}
            onNext={() => {
              setPassphrase("");
              setConfirm("");
              go("create-passphrase");
            }}
            onBack={() => go("choose")}
          />
        )}
        {step === "create-passphrase" && (
          <CreatePassphraseStep
            passphrase={passphrase}
            confirm={confirm}
            busy={busy}
            onPassphrase={setPassphrase}
            onConfirm={setConfirm}
            onCreate={() => void create()}
            onBack={() => go("create-info")}
          />
        )}
        {step === "import-passphrase" && importFile && (
          <ImportPassphraseStep
            username={importFile.username ?? ""}
            passphrase={importPassphrase}
            busy={busy}
            onPassphrase={setImportPassphrase}
            onUnlock={() => void unlock()}
            onBack={() => go("choose")}
          />
        )}
        {step === "phone-sync" && (
          <Suspense fallback={null}>
            <LanPairingScreen
              onIdentityReady={(identity) => void makeReady("phone", identity)}
              onBack={() => go("choose")}
            />
          </Suspense>
        )}
        {step === "phone-sync" && phonePending && (
          <Button tone="accent" size="tall" onClick={() => void makeReady("phone", phonePending)}>
            Try again
          </Button>
        )}
        <ErrorLine text={error} />
      </div>
    </div>
  );
}
