export { PERMISSION_IDS, normalizePermissionStanding } from "./permissionIds";
export type { PermissionId, PermissionStanding, StandingRole } from "./permissionIds";
export { useHasPermission, useMyPermissions } from "./useMyPermissions";
