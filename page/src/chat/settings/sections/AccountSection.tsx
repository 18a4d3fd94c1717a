// Account: who this identity is, the nickname per server, blocked users, the identity file
// and logging out.
import { Row, Section } from "../../../core/addons/settingsControls";
import { IdentityExportPanel } from "../../../identity";
import { NicknameRow } from "../NicknameRow";
import type { SectionProps } from "../settingsCatalogue";
import { useUiStore } from "../uiStore";
import { Button } from "../../../core/widgets";
import "../settings.css";

export const shortKey = (key: string) => `${key.slice(0, 16)}…`;

export function AccountSection({ identity, servers, environment, openSubDialog }: SectionProps) {
  const joined = servers.filter((s) => !s.pending && !s.kicked);
  return (
    <>
      <Section title="Profile">
        <Row label="Username" description={identity.username}>
          <Button bold tone="neutral" onClick={() => useUiStore.getState().openEditProfile(identity.username)}>Edit</Button>
        </Row>
        <Row label="Public key" description={<span className="settings-key">{shortKey(identity.publicKey)}</span>} />
      </Section>
      {joined.length > 0 && (
        <Section title="Nicknames">
          <div className="settings-hint">
            Your nickname is set per server. Leave it as your username to use the default.
          </div>
          {joined.map((server) => (
            <NicknameRow key={server.url} server={server} myKey={identity.publicKey} username={identity.username} />
          ))}
        </Section>
      )}
      <Section title="Privacy & security">
        <Row label="Blocked users" description="">
          <Button bold tone="neutral" onClick={() => openSubDialog("blockedUsers")}>Manage</Button>
        </Row>
        {!environment.phone && <IdentityExportPanel identity={identity} />}
      </Section>
      <Section title="">
        <Row label="Log out" description="Removes your identity from this device.">
          <Button bold tone="quietDanger" onClick={() => openSubDialog("logout")}>
            Log out
          </Button>
        </Row>
      </Section>
    </>
  );
}
