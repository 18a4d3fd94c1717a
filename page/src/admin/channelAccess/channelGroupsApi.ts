// Groups, their arrangement and the soft-deleted channels and groups.
import type { Channel, ChannelGroup } from "../../core/store/appStore";
import { adminRead, adminWrite, type WriteOutcome } from "../adminRequest";

export interface DeletedChannel {
  id: string;
  name: string;
  type: string;
  messageCount: number;
  deletedByUsername?: string;
  deletedAt: string;
}

export interface DeletedChannelGroup {
  id: string;
  name: string;
  deletedChannelCount: number;
  deletedByUsername?: string;
  deletedAt: string;
}

export type DeletedList<Item> = { items: Item[]; forbidden: boolean };

const enc = (id: string) => encodeURIComponent(id);

async function readList<Item>(serverUrl: string, path: string): Promise<Item[]> {
  const outcome = await adminRead(serverUrl, path);
  return outcome.ok && Array.isArray(outcome.body) ? (outcome.body as Item[]) : [];
}

async function readDeleted<Item>(serverUrl: string, path: string): Promise<DeletedList<Item>> {
  const outcome = await adminRead(serverUrl, path);
  if (!outcome.ok) return { items: [], forbidden: outcome.status === 403 };
  return { items: Array.isArray(outcome.body) ? (outcome.body as Item[]) : [], forbidden: false };
}

export const channelGroupsApi = {
  list: (serverUrl: string) => readList<ChannelGroup>(serverUrl, "/channel-groups"),
  channels: (serverUrl: string) => readList<Channel>(serverUrl, "/channels"),
  create: (serverUrl: string, name: string): Promise<WriteOutcome> => adminWrite(serverUrl, "POST", "/channel-groups", { name }),
  rename: (serverUrl: string, id: string, name: string) => adminWrite(serverUrl, "PATCH", `/channel-groups/${enc(id)}`, { name }),
  remove: (serverUrl: string, id: string) => adminWrite(serverUrl, "DELETE", `/channel-groups/${enc(id)}`),
  saveArrangement: (serverUrl: string, groups: { id: string; channelIds: string[] }[]) =>
    adminWrite(serverUrl, "PUT", "/channel-groups/arrangement", { groups }),
  deletedGroups: (serverUrl: string) => readDeleted<DeletedChannelGroup>(serverUrl, "/channel-groups/deleted"),
  restoreGroup: (serverUrl: string, id: string) => adminWrite(serverUrl, "POST", `/channel-groups/${enc(id)}/restore`),
  purgeGroup: (serverUrl: string, id: string) => adminWrite(serverUrl, "DELETE", `/channel-groups/${enc(id)}/purge`),
  deletedChannels: (serverUrl: string) => readDeleted<DeletedChannel>(serverUrl, "/channels/deleted"),
  restoreChannel: (serverUrl: string, id: string) => adminWrite(serverUrl, "POST", `/channels/${enc(id)}/restore`),
  purgeChannel: (serverUrl: string, id: string) => adminWrite(serverUrl, "DELETE", `/channels/${enc(id)}/purge`),
};

/** A refused write's text: the permission sentence for 403, else the answer's error, else the fallback. */
export function writeFailure(outcome: WriteOutcome, forbidden: string, fallback: string): string {
  if (outcome.ok) return "";
  if (outcome.status === 403) return forbidden;
  return outcome.error ?? fallback;
}

export const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;
