// The drop-down under the server's name: administration entries by permission, and the
// entries every member has.
import { lazy, Suspense, useState } from "react";
import { ChevronDown, ChevronUp } from "lucide-react";
import { RoleGatedMenu, type RoleGatedOption } from "../../core/widgets";
import { useAppStore, type MyRole } from "../../core/store/appStore";
import { useAppUpdate } from "../../core/update";
import { SETTINGS_PERMISSIONS } from "../../core/permissions/settingsTabs";
import "../../core/widgets/looks.css";
import "./serverSettings.css";

// The settings and their tabs load when first opened; until then nothing shows.
const ServerSettingsDialog = lazy(() => import("./ServerSettingsDialog").then((m) => ({ default: m.ServerSettingsDialog })));

export interface ServerMenuProps {
  serverName: string;
  serverUrl: string;
  isOwner: boolean;
  role: MyRole | null;
  permissions: ReadonlySet<string>;
  hideMuted: boolean;
  onToggleHideMuted: () => void;
  onLeave: () => void;
  // The join-request, event and emoji dialogs; an entry shows only once its dialog exists.
  onViewJoinRequests?: () => void;
  onUpcomingEvents?: () => void;
  onCreateEvent?: () => void;
  onEditEmojis?: () => void;
}

export function joinBadgeText(count: number): string | null {
  if (count <= 0) return null;
  return count > 99 ? "99+" : String(count);
}

export function serverMenuOptions(
  props: ServerMenuProps,
  context: { joinRequests: number; serverUpdating: boolean; openSettings: (tab: string) => void; updateServer: () => void },
): RoleGatedOption[] {
  const options: RoleGatedOption[] = [];
  const badge = context.joinRequests > 0 ? context.joinRequests : undefined;
  if (props.onViewJoinRequests) {
    options.push({ label: "View Join Requests", minPermission: "view_join_requests", badge, action: props.onViewJoinRequests });
  }
  if (props.onUpcomingEvents) options.push({ label: "Upcoming Events", action: props.onUpcomingEvents });
  if (props.onCreateEvent) options.push({ label: "Create Event", minPermission: "create_events", action: props.onCreateEvent });
  options.push(
    { label: "Manage Roles", minPermission: "manage_roles", action: () => context.openSettings("roles") },
    { label: "Server Settings", minPermission: [...SETTINGS_PERMISSIONS], action: () => context.openSettings("integrations") },
  );
  if (props.onEditEmojis) options.push({ label: "Edit Emojis", minPermission: "manage_emojis", action: props.onEditEmojis });
  options.push(
    {
      label: context.serverUpdating ? "Updating Server…" : "Update Server",
      minPermission: "update_server",
      action: context.updateServer,
    },
    { label: "Copy Server Address", action: () => void navigator.clipboard?.writeText(props.serverUrl).catch(() => {}) },
    { label: props.hideMuted ? "Show Muted Channels" : "Hide Muted Channels", action: props.onToggleHideMuted },
  );
  if (!props.isOwner) options.push({ label: "Leave Server", destructive: true, action: props.onLeave });
  return options;
}

export function ServerMenu(props: ServerMenuProps) {
  const [settingsTab, setSettingsTab] = useState<string | null>(null);
  const update = useAppUpdate();
  const count = useAppStore((s) => s.joinRequestCounts[props.serverUrl] ?? 0);
  const showCount = props.permissions.has("view_join_requests") ? joinBadgeText(count) : null;
  const options = serverMenuOptions(props, {
    joinRequests: count,
    serverUpdating: update.serverUpdating,
    openSettings: setSettingsTab,
    updateServer: () => void update.installServerUpdate(),
  });
  return (
    <>
      <RoleGatedMenu
        options={options}
        currentRole={props.role}
        permissions={props.permissions}
        trigger={({ toggle, isOpen }) => (
          <button
            type="button"
            data-testid="server-menu"
            onClick={toggle}
            className="server-menu-button"
          >
            <span className="server-menu-name ellipsis">
              {props.serverName}
            </span>
            {showCount && (
              <span
                data-testid="join-request-badge"
                className="server-menu-badge"
              >
                {showCount}
              </span>
            )}
            {isOpen ? <ChevronUp size={16} /> : <ChevronDown size={16} />}
          </button>
        )}
      />
      {settingsTab !== null && (
        <Suspense fallback={null}>
          <ServerSettingsDialog open serverUrl={props.serverUrl} initialTab={settingsTab} onClose={() => setSettingsTab(null)} />
        </Suspense>
      )}
    </>
  );
}
