// Conversation entries for the fold's tests: ids give the time text, refs are derived from ids.
import type { DmEntry } from "../../../core/store/appStore";
import { encodeDmPayload, type DmPayload } from "./dmPayload";

export const ANA = "ana-key";
export const BO = "bo-key";

export const refOf = (id: number) => Math.abs(id).toString(16).padStart(32, "0");

export function entry(id: number, sender: string, payload: DmPayload | string, extra: Partial<DmEntry> = {}): DmEntry {
  return {
    id,
    senderId: sender,
    recipientId: sender === ANA ? BO : ANA,
    content: typeof payload === "string" ? payload : encodeDmPayload(payload, sender),
    timestamp: `t${id}`,
    signature: `sig${id}`,
    ref: id < 0 ? undefined : refOf(id),
    ...extra,
  };
}

export const msg = (id: number, sender: string, body: string, reply?: number) =>
  entry(id, sender, reply === undefined ? { t: "msg", body } : { t: "msg", body, reply: refOf(reply) });
export const edit = (id: number, sender: string, target: number, body: string, at: number) =>
  entry(id, sender, { t: "edit", ref: refOf(target), body, at });
export const del = (id: number, sender: string, target: number, at = id) =>
  entry(id, sender, { t: "del", ref: refOf(target), at });
export const react = (id: number, sender: string, target: number, e: string, on: boolean, at: number) =>
  entry(id, sender, { t: "react", ref: refOf(target), e, on, at });
