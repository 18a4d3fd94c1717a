// The "Arrange Channels" settings tab: drag groups and channels, then save the whole order.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { GripVertical } from "lucide-react";
import { useHasPermission } from "../../core/permissions";
import type { Channel } from "../../core/store/appStore";
import { useSavedStatus } from "../serverSettings/useSettingWrite";
import { buildArrangement, insertionIndex, moveChannel, moveGroup, type ArrangedGroup } from "./arrangement";
import { channelGroupsApi, writeFailure } from "./channelGroupsApi";
import { ChannelTypeIcon } from "./ChannelTypeIcon";
import { GROUPS_FORBIDDEN } from "./GroupsSection";
import { Button, ErrorLine, SavedLine } from "../../core/widgets";
import "../admin.css";
import "./channelAccess.css";

type Drag = { kind: "group"; id: string } | { kind: "channel"; id: string };

const within = (element: Element | undefined, y: number) => {
  if (!element) return false;
  const box = element.getBoundingClientRect();
  return y >= box.top && y <= box.bottom;
};

export function ArrangeChannelsTab({ serverUrl }: { serverUrl: string }) {
  const allowed = useHasPermission(serverUrl, "manage_channel_groups");
  const [arrangement, setArrangement] = useState<ArrangedGroup[]>([]);
  const [channels, setChannels] = useState<Map<string, Channel>>(new Map());
  const [drag, setDrag] = useState<Drag | null>(null);
  const [saving, setSaving] = useState(false);
  const { status, succeed, fail, clear } = useSavedStatus();
  const groupBoxes = useRef(new Map<string, HTMLElement>());
  const groupBodies = useRef(new Map<string, HTMLElement>());
  const channelRows = useRef(new Map<string, HTMLElement>());

  useEffect(() => {
    if (!allowed) return;
    let live = true;
    void Promise.all([channelGroupsApi.list(serverUrl), channelGroupsApi.channels(serverUrl)]).then(([groups, list]) => {
      if (!live) return;
      setArrangement(buildArrangement(groups, list));
      setChannels(new Map(list.map((c) => [String(c.id), c])));
    });
    return () => {
      live = false;
    };
  }, [serverUrl, allowed]);

  useEffect(() => {
    if (!drag) return;
    const onMove = (event: PointerEvent) => {
      const y = event.clientY;
      setArrangement((list) => {
        if (drag.kind === "group") {
          const over = list.find((g) => within(groupBoxes.current.get(g.id), y));
          return over && over.id !== drag.id ? moveGroup(list, drag.id, over.id) : list;
        }
        const target = list.find((g) => within(groupBodies.current.get(g.id), y));
        if (!target) return list;
        const middles = target.channelIds
          .filter((id) => id !== drag.id)
          .map((id) => {
            const box = channelRows.current.get(id)?.getBoundingClientRect();
            return box ? box.top + box.height / 2 : Infinity;
          });
        return moveChannel(list, drag.id, target.id, insertionIndex(middles, y));
      });
    };
    const onUp = () => setDrag(null);
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    return () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
    };
  }, [drag]);

  if (!allowed) {
    return (
      <div data-testid="arrange-channels-tab">
        <h2 className="admin-title">Arrange Channels</h2>
        <div className="muted-text">Arranging channels requires the Manage Channel Groups permission.</div>
      </div>
    );
  }

  async function save() {
    setSaving(true);
    clear();
    const outcome = await channelGroupsApi.saveArrangement(
      serverUrl,
      arrangement.map((g) => ({ id: g.id, channelIds: g.channelIds })),
    );
    setSaving(false);
    if (outcome.ok) succeed();
    else fail(writeFailure(outcome, GROUPS_FORBIDDEN, "Could not save the arrangement."));
  }

  const start = (next: Drag) => (event: ReactPointerEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    setDrag(next);
  };
  const register = (map: Map<string, HTMLElement>, id: string) => (element: HTMLElement | null) => {
    if (element) map.set(id, element);
    else map.delete(id);
  };

  return (
    <div data-testid="arrange-channels-tab" className={drag ? "admin-tab arrange-dragging" : "admin-tab"}>
      <h2 className="admin-title">Arrange Channels</h2>
      <div className="muted-text">
        Drag group headers to reorder groups. Drag channels to reorder them or move them into a different group. Nothing changes until you save.
      </div>
      {arrangement.map((group) => (
        <div
          key={group.id}
          ref={register(groupBoxes.current, group.id)}
          data-testid="arrange-group"
          className={drag?.kind === "group" && drag.id === group.id ? "arrange-group arrange-group-moving" : "arrange-group"}
        >
          <div onPointerDown={start({ kind: "group", id: group.id })} className="arrange-group-head">
            <GripVertical size={14} aria-hidden="true" />
            {group.name}
          </div>
          <div ref={register(groupBodies.current, group.id)} className="arrange-group-body">
            {group.channelIds.length === 0 && <div className="muted-text">Drop a channel here</div>}
            {group.channelIds.map((id) => {
              const channel = channels.get(id);
              return (
                <div
                  key={id}
                  ref={register(channelRows.current, id)}
                  data-testid="arrange-channel"
                  className={drag?.kind === "channel" && drag.id === id ? "arrange-channel admin-dimmed" : "arrange-channel"}
                >
                  <span aria-label={`Move ${channel?.name ?? id}`} onPointerDown={start({ kind: "channel", id })} className="arrange-grip">
                    <GripVertical size={14} aria-hidden="true" />
                  </span>
                  <ChannelTypeIcon type={channel?.type ?? "text"} />
                  <span>{channel?.name ?? id}</span>
                </div>
              );
            })}
          </div>
        </div>
      ))}
      <div className="arrange-save">
        <Button tone="primary" onClick={() => void save()} disabled={saving}>
          {saving ? "Saving…" : "Save Arrangement"}
        </Button>
        <SavedLine text={status?.tone === "success" ? status.text : null} />
        <ErrorLine text={status?.tone === "error" ? status.text : null} />
      </div>
    </div>
  );
}
