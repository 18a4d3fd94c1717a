// The "Privacy" settings section (shown only where the host reports Windows): whether this
// device shares what it is doing, what servers see right now, and each server's choices.
import { useEffect, useState } from "react";
import { Row, Section, Switch } from "../../core/addons/settingsControls";
import type { ServerEntry } from "../../identity";
import { ACTIVITY_CATEGORIES, CATEGORY_INFO, SUGGESTED_APPS, activityText, type ActivityCategory } from "./activities";
import { useActivityStore } from "./activityStore";
import { Button } from "../../core/widgets";
import "./presence.css";

export const PAUSE_MS = 3_600_000;
export const PAUSE_CHECK_MS = 15_000;

const TEXT = {
  share: "Lets servers you choose show what you are doing next to your name, like “Playing Deadlock”. Off by default: while this is off, nothing on your computer is looked at or sent.",
  shareSwitch: "Turns it on for this device only. You still choose, server by server, who may see it.",
  servers:
    "Each server is separate. Whoever runs a server can see what you share with it while it is shown, and so can everyone on it. Lumetta’s server software keeps no history of it, but you cannot check what the person running a server does with it, so only share with servers you trust.",
  unsupported: "This server is running an older version that doesn’t support activity yet.",
  ownerOff: "The owner of this server hasn’t turned activity on, so nothing can be shared with it.",
  on: "Everyone on this server can see the kinds you tick below, whenever your status is not Offline.",
  off: "Off. This server sees nothing.",
  apps: "Only apps you tick here are ever shared, and only while they are in front. Anything else you use is never reported, and nothing from inside an app is.",
  neverSent:
    "Web pages, file or document names, what you do inside a game or an app, the list of programs on your computer, screenshots, and window titles. Lumetta recognises a game or music app from a built-in list, on your computer, and sends only its name. One exception to look at, never to send: if you choose Music, Lumetta reads Spotify’s window title on your computer to tell whether a song is playing. The song and artist leave your computer only if you also tick “Music: song and artist”.",
  nothingShared: "Nothing is being shared: either nothing matches what you allowed, or no server has it switched on for you.",
};

/** "Shown to …": the servers' names, and "a server" for one the identity does not list. */
export function shownTo(urls: readonly string[], servers: readonly ServerEntry[]): string {
  return `Shown to ${urls.map((url) => servers.find((s) => s.url === url)?.name ?? "a server").join(", ")}.`;
}

function useNow(intervalMs: number): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs]);
  return now;
}

function ServerActivity({ server }: { server: ServerEntry }) {
  const entry = useActivityStore((s) => s.prefs[server.url]);
  useEffect(() => {
    void useActivityStore.getState().load(server.url, true);
  }, [server.url]);
  const save = useActivityStore.getState().save;
  if (!entry) return <Row label="Activity" description="Loading…" />;
  if (entry.status === "unsupported") return <Row label="Activity" description={TEXT.unsupported} />;
  const { prefs } = entry;
  if (!prefs.serverEnabled) return <Row label="Activity" description={TEXT.ownerOff} />;
  const toggle = (category: ActivityCategory, on: boolean) =>
    void save(server.url, {
      enabled: prefs.enabled,
      categories: on ? [...prefs.categories.filter((c) => c !== category), category] : prefs.categories.filter((c) => c !== category),
    });
  return (
    <>
      <Row label="Share with this server" description={prefs.enabled ? TEXT.on : TEXT.off}>
        <Switch label="Share with this server" checked={prefs.enabled} onChange={(on) => void save(server.url, { enabled: on, categories: prefs.categories })} />
      </Row>
      {prefs.enabled && (
        <Section title="What to show">
          {ACTIVITY_CATEGORIES.map((category) => (
            <Row key={category} label={CATEGORY_INFO[category].label} description={`${CATEGORY_INFO[category].shares} Never: ${CATEGORY_INFO[category].never}`}>
              <input
                type="checkbox"
                aria-label={CATEGORY_INFO[category].label}
                checked={prefs.categories.includes(category)}
                onChange={(event) => toggle(category, event.currentTarget.checked)}
              />
            </Row>
          ))}
        </Section>
      )}
    </>
  );
}

export function PrivacySettings({ servers }: { servers: readonly ServerEntry[] }) {
  const local = useActivityStore((s) => s.local);
  const sharingNow = useActivityStore((s) => s.sharingNow);
  const setLocal = useActivityStore((s) => s.setLocal);
  const now = useNow(PAUSE_CHECK_MS);
  const paused = local.pausedUntil !== null && local.pausedUntil > now;
  const joined = servers.filter((s) => !s.pending && !s.kicked);
  const nothing = !local.enabled ? "Sharing is off." : paused ? "Paused." : TEXT.nothingShared;

  return (
    <div data-testid="privacy-settings" className="privacy-settings">
      <Section title="Share what I’m doing">
        <div className="presence-note">{TEXT.share}</div>
        <Row label="Share my activity" description={TEXT.shareSwitch}>
          <Switch label="Share my activity" checked={local.enabled} onChange={(on) => setLocal({ enabled: on })} />
        </Row>
        {local.enabled &&
          (paused ? (
            <Row label="Paused" description="Nothing is shared until you resume.">
              <Button bold tone="neutral" onClick={() => setLocal({ pausedUntil: null })}>Resume</Button>
            </Row>
          ) : (
            <Row label="Pause sharing" description="Stops everything for an hour, then resumes by itself.">
              <Button bold tone="neutral" onClick={() => setLocal({ pausedUntil: Date.now() + PAUSE_MS })}>Pause for 1 hour</Button>
            </Row>
          ))}
      </Section>
      <Section title="What servers can see right now">
        <div className="presence-note">Exactly what is being sent, so nothing is a surprise.</div>
        {sharingNow?.lines.length ? (
          sharingNow.lines.map((line) => (
            <Row key={`${line.detected.category}|${line.detected.name}`} label={activityText(line.detected)} description={shownTo(line.servers, servers)} />
          ))
        ) : (
          <Row label="Nothing" description={nothing} />
        )}
      </Section>
      <div>
        <h3 className="privacy-settings-title">Servers</h3>
        <div className="presence-note">{TEXT.servers}</div>
      </div>
      {joined.map((server) => (
        <Section key={server.url} title={server.name}>
          <ServerActivity server={server} />
        </Section>
      ))}
      <Section title="Apps I pick">
        <div className="presence-note">{TEXT.apps}</div>
        {SUGGESTED_APPS.map((app) => {
          const picked = local.apps.some((a) => a.exe === app.exe);
          return (
            <Row key={app.exe} label={app.label} description="">
              <input
                type="checkbox"
                aria-label={app.label}
                checked={picked}
                onChange={(event) =>
                  setLocal({ apps: event.currentTarget.checked ? [...local.apps.filter((a) => a.exe !== app.exe), app] : local.apps.filter((a) => a.exe !== app.exe) })
                }
              />
            </Row>
          );
        })}
      </Section>
      <Section title="What is never shared">
        <Row label="Never sent" description={TEXT.neverSent} />
      </Section>
    </div>
  );
}
