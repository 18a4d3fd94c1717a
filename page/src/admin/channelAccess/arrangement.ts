// The order of groups and of the channels inside them, and the two moves a drag makes.
import type { Channel, ChannelGroup } from "../../core/store/appStore";

export interface ArrangedGroup {
  id: string;
  name: string;
  channelIds: string[];
}

export function buildArrangement(groups: readonly ChannelGroup[], channels: readonly Channel[]): ArrangedGroup[] {
  return [...groups]
    .sort((a, b) => a.position - b.position)
    .map((group) => ({
      id: String(group.id),
      name: group.name,
      channelIds: channels
        .filter((c) => c.groupId !== null && c.groupId !== undefined && String(c.groupId) === String(group.id))
        .sort((a, b) => a.position - b.position)
        .map((c) => String(c.id)),
    }));
}

/** The dragged group takes the target's place; the same array when nothing moves. */
export function moveGroup(list: ArrangedGroup[], draggedId: string, targetId: string): ArrangedGroup[] {
  const from = list.findIndex((g) => g.id === draggedId);
  const to = list.findIndex((g) => g.id === targetId);
  if (from < 0 || to < 0 || from === to) return list;
  const next = [...list];
  const [dragged] = next.splice(from, 1);
  next.splice(to, 0, dragged);
  return next;
}

/** Index among the target's other channels: the first whose middle is below the pointer, else the end. */
export function insertionIndex(otherMiddles: readonly number[], pointerY: number): number {
  const index = otherMiddles.findIndex((middle) => middle > pointerY);
  return index < 0 ? otherMiddles.length : index;
}

/** Takes the channel out of its group and puts it into the target at the index; the same array when nothing changes. */
export function moveChannel(list: ArrangedGroup[], channelId: string, targetGroupId: string, index: number): ArrangedGroup[] {
  const source = list.find((g) => g.channelIds.includes(channelId));
  const target = list.find((g) => g.id === targetGroupId);
  if (!source || !target) return list;
  const targetIds = (source === target ? source.channelIds : target.channelIds).filter((id) => id !== channelId);
  const at = Math.max(0, Math.min(index, targetIds.length));
  targetIds.splice(at, 0, channelId);
  const sourceIds = source.channelIds.filter((id) => id !== channelId);
  const same = (a: string[], b: string[]) => a.length === b.length && a.every((id, i) => id === b[i]);
  if (source === target ? same(targetIds, source.channelIds) : false) return list;
  return list.map((g) => (g === target ? { ...g, channelIds: targetIds } : g === source ? { ...g, channelIds: sourceIds } : g));
}
