// Placeholders for the direct-message screens, which the friends and direct-messages work
// replaces: the conversation list, the header and the conversation.
import { Placeholder } from "./Placeholder";

export function DmListPane() {
  return (
    <Placeholder testId="dm-list-pane" title="Direct Messages" style={{ flex: "none", width: 250, background: "var(--color2, #141414)" }}>
      Your friends and conversations will be listed here.
    </Placeholder>
  );
}

export function DmHeader() {
  return (
    <header data-testid="dm-header" style={{ height: 48, flexShrink: 0, display: "flex", alignItems: "center", padding: "0 16px", fontWeight: 700, borderBottom: "1px solid var(--borderColor, #2e2e2e)" }}>
      Direct Messages
    </header>
  );
}

export function DmConversationView() {
  return (
    <Placeholder testId="dm-conversation" title="No conversation open">
      End-to-end encrypted conversations with your friends will show here.
    </Placeholder>
  );
}
