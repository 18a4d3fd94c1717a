// The sidebar column: the open server's sidebar or the direct-message list, then, at its foot,
// the call panel while a call is chosen and the user's own row, always.
import type { ReactNode } from "react";
import { UserPanel, useSettingsShortcut } from "./settings/UserPanel";
import "./mainScreen.css";

export function SidebarColumn({ children, callPanel }: { children: ReactNode; callPanel?: ReactNode }) {
  useSettingsShortcut();
  return (
    <div data-testid="sidebar-column" className="sidebar-column">
      <div className="sidebar-column-body">{children}</div>
      {callPanel}
      <UserPanel />
    </div>
  );
}
