// The profile banners: the global one carried to every joined server, and on the active
// server either that one, an own banner there, or none.
import { useCallback, useEffect, useRef, useState, type ChangeEvent } from "react";
import type { ServerEntry } from "../../identity";
import { applyGlobalBanner, readGlobalBanner } from "../servers/globalBanner";
import { bannerFileProblem, NOT_A_PICTURE, type Crop, type Size } from "./bannerFrame";
import { BannerFramer } from "./BannerFramer";
import { decodePicture, readDataUrl } from "../../core/media/pictures";
import { fetchMemberBanner, putServerBanner, removeOwnBanner, setBannerMode, type BannerMode, type MemberBanner } from "./serverCalls";
import { Button } from "../../core/widgets";
import "./settings.css";

export const BANNER_HINT = "PNG, JPEG, GIF or WebP, up to 10 MB and 10 seconds. Banner changes save straight away.";

type Scope = "global" | "server";
type Loaded = { ok: true; value: MemberBanner } | { ok: false; error: string } | null;

function Preview({ src }: { src: string | null }) {
  return (
    <div data-testid="banner-preview" className="banner-preview">
      {src ? <img src={src} alt="" className="banner-preview-picture" /> : "No banner"}
    </div>
  );
}

const MODES: { mode: BannerMode; label: string }[] = [
  { mode: "global", label: "Use my global banner" },
  { mode: "server", label: "Own banner here" },
  { mode: "none", label: "No banner here" },
];

export function BannerEditor(props: { myKey: string; servers: readonly ServerEntry[]; activeServer: ServerEntry | null; onFramingChange?(framing: boolean): void }) {
  const { myKey, servers, activeServer } = props;
  const [scope, setScope] = useState<Scope>("global");
  const [loaded, setLoaded] = useState<Loaded>(null);
  const [storedSource, setStoredSource] = useState<string | null>(null);
  const [status, setStatus] = useState<{ text: string; error?: boolean } | null>(null);
  const [framing, setFraming] = useState<{ source: string; picture: Size; scope: Scope } | null>(null);
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const pickScope = useRef<Scope>("global");
  const serverUrl = activeServer?.url ?? null;
  const onFramingChange = props.onFramingChange;

  const reload = useCallback(async () => {
    setStoredSource(readGlobalBanner(myKey)?.source ?? null);
    if (!serverUrl) return;
    const result = await fetchMemberBanner(serverUrl, myKey);
    setLoaded(result.ok ? { ok: true, value: result.value } : { ok: false, error: result.error });
  }, [myKey, serverUrl]);

  useEffect(() => {
    void reload();
  }, [reload]);
  useEffect(() => onFramingChange?.(framing !== null), [framing, onFramingChange]);

  const choose = (target: Scope) => {
    pickScope.current = target;
    fileInput.current?.click();
  };

  const onFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.currentTarget.files?.[0];
    event.currentTarget.value = "";
    if (!file) return;
    const problem = bannerFileProblem(file);
    if (problem) {
      setStatus({ text: problem, error: true });
      return;
    }
    try {
      const source = await readDataUrl(file);
      const image = await decodePicture(source);
      setStatus(null);
      setFraming({ source, picture: { width: image.naturalWidth, height: image.naturalHeight }, scope: pickScope.current });
    } catch {
      setStatus({ text: NOT_A_PICTURE, error: true });
    }
  };

  const run = async (work: () => Promise<{ text: string; error?: boolean }>) => {
    setBusy(true);
    try {
      setStatus(await work());
    } catch (error) {
      setStatus({ text: error instanceof Error && error.message ? error.message : "Something went wrong", error: true });
    } finally {
      setBusy(false);
      await reload();
    }
  };

  const applyGlobal = (banner: { image: string; crop: Crop } | null) =>
    run(async () => {
      const failures = await applyGlobalBanner(myKey, servers, banner);
      return failures.length === 0 ? { text: "Saved." } : { text: `Not saved on ${failures.join("; ")}`, error: true };
    });

  const serverCall = (work: () => Promise<{ ok: boolean; error?: string }>, done: string) =>
    run(async () => {
      const result = await work();
      return result.ok ? { text: done } : { text: result.error || "Something went wrong", error: true };
    });

  const use = async (crop: Crop) => {
    if (!framing) return;
    const { source, scope: target } = framing;
    if (target === "global") await applyGlobal({ image: source, crop });
    else if (serverUrl) await serverCall(() => putServerBanner(serverUrl, source, crop), "Saved.");
    setFraming(null);
  };

  const chooseMode = (mode: BannerMode) => {
    if (!serverUrl || !loaded?.ok) return;
    if (mode === "server" && !loaded.value.server) {
      choose("server");
      return;
    }
    void serverCall(() => setBannerMode(serverUrl, mode), "Saved.");
  };

  const showServerScope = activeServer !== null && servers.some((s) => s.url === activeServer.url);
  const globalSource = (loaded?.ok ? loaded.value.global : null) ?? storedSource;

  return (
    <div data-testid="banner-editor" className="settings-stack">
      {showServerScope && (
        <div className="settings-row">
          <Button bold tone={scope === "global" ? "primary" : "neutral"} onClick={() => setScope("global")}>
            All servers
          </Button>
          <Button bold tone={scope === "server" ? "primary" : "neutral"} onClick={() => setScope("server")}>
            {activeServer!.name}
          </Button>
        </div>
      )}
      {framing ? (
        <BannerFramer source={framing.source} picture={framing.picture} busy={busy} onCancel={() => setFraming(null)} onUse={(crop) => void use(crop)} />
      ) : scope === "global" || !showServerScope ? (
        <>
          <Preview src={globalSource} />
          <div className="settings-row">
            <Button bold tone="neutral" disabled={busy} onClick={() => choose("global")}>
              Choose picture
            </Button>
            {globalSource && (
              <Button bold disabled={busy} tone="quietDanger" onClick={() => void applyGlobal(null)}>
                Remove
              </Button>
            )}
          </div>
        </>
      ) : loaded && !loaded.ok ? (
        <div className="settings-text">{loaded.error}</div>
      ) : loaded?.ok ? (
        <>
          <Preview src={loaded.value.banner} />
          <div className="settings-row-wrap">
            {MODES.map(({ mode, label }) => (
              <Button bold key={mode} disabled={busy} tone={loaded.value.mode === mode ? "primary" : "neutral"} onClick={() => chooseMode(mode)}>
                {label}
              </Button>
            ))}
          </div>
          {loaded.value.mode === "server" && (
            <div className="settings-row">
              <Button bold tone="neutral" disabled={busy} onClick={() => choose("server")}>
                Choose picture
              </Button>
              <Button bold disabled={busy} tone="quietDanger" onClick={() => void serverCall(() => removeOwnBanner(serverUrl!, "server"), "Removed.")}>
                Remove
              </Button>
            </div>
          )}
        </>
      ) : null}
      <div role="status" className={status?.error ? "settings-status settings-status-error" : "settings-status"}>
        {status?.text ?? BANNER_HINT}
      </div>
      <input
        ref={fileInput}
        type="file"
        hidden
        data-testid="banner-file"
        accept="image/png,image/jpeg,image/gif,image/webp"
        onChange={(event) => void onFile(event)}
      />
    </div>
  );
}
