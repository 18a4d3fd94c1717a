export { PERMISSION_IDS, normalizePermissionStanding } from "./permissionIds";
export type { PermissionId, PermissionStanding, StandingRole } from "./permissionIds";
export { PERMISSION_LABELS, permissionLabel } from "./permissionLabels";
export { useHasPermission, useMyPermissions } from "./useMyPermissions";
