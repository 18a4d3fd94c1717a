// Roles, the permission catalogue and the viewer's standing.
import { adminRead, adminWrite, type WriteOutcome } from "../adminRequest";
import { normalizePermissionStanding, type PermissionId, type PermissionStanding } from "../../core/permissions";
import { toEditableRole, type EditableRole } from "./roleRules";

export const rolesApi = {
  async list(serverUrl: string): Promise<EditableRole[] | null> {
    const answer = await adminRead(serverUrl, "/roles");
    if (!answer.ok || !Array.isArray(answer.body)) return null;
    return answer.body.map(toEditableRole).filter((role): role is EditableRole => role !== null);
  },
  /** The whole list in rank order. */
  saveAll: (serverUrl: string, roles: readonly EditableRole[]): Promise<WriteOutcome> =>
    adminWrite(
      serverUrl,
      "PUT",
      "/roles",
      roles.map(({ id, name, color, display, permissions }) => ({ id, name, color, display, permissions })),
    ),
  assign: (serverUrl: string, roleId: string, publicKey: string): Promise<WriteOutcome> =>
    adminWrite(serverUrl, "POST", `/roles/${encodeURIComponent(roleId)}/assign`, { publicKey }),
  unassign: (serverUrl: string, roleId: string, publicKey: string): Promise<WriteOutcome> =>
    adminWrite(serverUrl, "POST", `/roles/${encodeURIComponent(roleId)}/unassign`, { publicKey }),
};

export const permissionsApi = {
  async catalogue(serverUrl: string): Promise<PermissionId[] | null> {
    const answer = await adminRead(serverUrl, "/permissions");
    if (!answer.ok || !Array.isArray(answer.body)) return null;
    return answer.body.filter((id): id is string => typeof id === "string");
  },
  async mine(serverUrl: string): Promise<PermissionStanding | null> {
    const answer = await adminRead(serverUrl, "/me/permissions");
    return answer.ok ? normalizePermissionStanding(answer.body) : null;
  },
};
