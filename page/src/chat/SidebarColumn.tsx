// The sidebar column: the open server's sidebar or the direct-message list, then, at its foot,
// the call panel while a call is chosen and the user's own row, always.
import type { ReactNode } from "react";
import { UserPanel, useSettingsShortcut } from "./settings/UserPanel";

export function SidebarColumn({ children, callPanel }: { children: ReactNode; callPanel?: ReactNode }) {
  useSettingsShortcut();
  return (
    <div data-testid="sidebar-column" style={{ width: 250, flexShrink: 0, display: "flex", flexDirection: "column", minHeight: 0 }}>
      <div style={{ flex: 1, minHeight: 0, display: "flex" }}>{children}</div>
      {callPanel}
      <UserPanel />
    </div>
  );
}
