// Rank rules for the role editors. They only shape the controls: the server decides every
// request and its refusal is shown as it comes.
import { normalizeRoleDisplay } from "../../core/store/appStore";
import type { RoleDisplay } from "../../core/store/appStore";
import type { PermissionId, PermissionStanding } from "../../core/permissions";

export const DEFAULT_ROLE_COLOR = "#5865f2";

export const ROLE_COLOURS = [
  "#e53e3e",
  "#ed8936",
  "#ecc94b",
  "#68d391",
  "#38b2ac",
  "#4299e1",
  "#5865f2",
  "#9f7aea",
  "#ed64a6",
  "#a0aec0",
] as const;

export const SENSITIVE_DEFAULT_PERMISSIONS: readonly PermissionId[] = [
  "manage_server",
  "manage_roles",
  "manage_default_roles",
  "update_server",
  "kick_members",
  "ban_members",
  "approve_members",
  "access_log_browser",
];

/** One role as GET /roles answers it, with its permissions and rank position. */
export interface EditableRole {
  id: string;
  name: string;
  color: string;
  isBuiltIn: boolean;
  display: RoleDisplay;
  permissions: PermissionId[];
  position?: number;
}

export interface RoleCapabilities {
  locked: boolean;
  canMove: boolean;
  canRecolor: boolean;
  canRename: boolean;
  canEditPermissions: boolean;
  canDelete: boolean;
  canToggleDisplay: boolean;
}

export const NO_CAPABILITIES: RoleCapabilities = {
  locked: false,
  canMove: false,
  canRecolor: false,
  canRename: false,
  canEditPermissions: false,
  canDelete: false,
  canToggleDisplay: false,
};

/** The name alone decides: a custom role called "Member" is fixed too. */
export function isFixedRole(role: { name: string }): boolean {
  return role.name === "Owner" || role.name === "Member";
}

export function isAssignableRole(role: { name: string; isBuiltIn?: boolean }): boolean {
  return !(role.isBuiltIn === true && isFixedRole(role));
}

/**
 * A role colour as the platform colour picker takes it (#rrggbb only): a 3-digit colour is
 * spelled out, anything else that is not a colour gives the default.
 */
export function pickerColour(colour: string): string {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(colour);
  if (short) return `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}`.toLowerCase();
  return /^#[0-9a-f]{6}$/i.test(colour) ? colour.toLowerCase() : DEFAULT_ROLE_COLOR;
}

export function toEditableRole(value: unknown): EditableRole | null {
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  if (typeof raw.id !== "string" || typeof raw.name !== "string") return null;
  return {
    id: raw.id,
    name: raw.name,
    color: typeof raw.color === "string" && raw.color ? raw.color : DEFAULT_ROLE_COLOR,
    isBuiltIn: raw.isBuiltIn === true,
    display: normalizeRoleDisplay(raw.display),
    permissions: Array.isArray(raw.permissions) ? raw.permissions.filter((p): p is string => typeof p === "string") : [],
    position: typeof raw.position === "number" ? raw.position : undefined,
  };
}

const rankKey = (role: { name: string }) => (role.name === "Owner" ? -1 : role.name === "Member" ? 1 : 0);

/** "Owner" first, "Member" last, the rest in the server's order (Array.prototype.sort is stable). */
export function rankOrder<T extends { name: string }>(roles: readonly T[]): T[] {
  return [...roles].sort((a, b) => rankKey(a) - rankKey(b));
}

export function outranks(viewer: PermissionStanding, index: number): boolean {
  if (viewer.role === "owner") return true;
  return viewer.highestRolePosition !== null && viewer.highestRolePosition < index;
}

export function roleCapabilities(
  role: { name: string; isBuiltIn?: boolean } | null | undefined,
  index: number,
  viewer: PermissionStanding,
): RoleCapabilities {
  if (!role) return NO_CAPABILITIES;
  const above = outranks(viewer, index);
  const locked = isFixedRole(role);
  const builtIn = role.isBuiltIn === true;
  return {
    locked,
    canMove: !locked && above,
    canRecolor: above,
    canRename: above && !builtIn,
    canEditPermissions: above && !locked,
    canDelete: !builtIn && above,
    canToggleDisplay: !builtIn && above,
  };
}

/** Where a dragged role may land: not on a fixed row and not on a row the viewer does not outrank. */
export function isDropTarget(roles: readonly { name: string }[], index: number, viewer: PermissionStanding): boolean {
  const role = roles[index];
  return role !== undefined && !isFixedRole(role) && outranks(viewer, index);
}

/** Takes the role at `from` out and inserts it at `to`; no target or its own place changes nothing. */
export function moveRole<T>(roles: readonly T[], from: number, to: number | null): readonly T[] {
  if (to === null || to === from || from < 0 || from >= roles.length || to < 0 || to >= roles.length) return roles;
  const next = [...roles];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

/** The touch layout's arrows: one place up (-1) or down (+1). */
export function canStep(roles: readonly EditableRole[], index: number, step: -1 | 1, viewer: PermissionStanding): boolean {
  const target = index + step;
  if (index < 0 || index >= roles.length || target < 0 || target >= roles.length) return false;
  return roleCapabilities(roles[index], index, viewer).canMove && isDropTarget(roles, target, viewer);
}

/** The new role sits just above the last entry ("Member"). */
export function withNewRole(roles: readonly EditableRole[], role: EditableRole): EditableRole[] {
  const at = Math.max(0, roles.length - 1);
  return [...roles.slice(0, at), role, ...roles.slice(at)];
}

export function newRole(id: string): EditableRole {
  return { id, name: "New Role", color: DEFAULT_ROLE_COLOR, isBuiltIn: false, display: "none", permissions: [] };
}

export function newRoleId(random: () => number = Math.random): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".replace(/[xy]/g, (c) => {
    const r = Math.floor(random() * 16);
    return (c === "x" ? r : (r & 0x3) | 0x8).toString(16);
  });
}

/** "cosmetic" clears the permissions; any other display keeps them. */
export function withDisplay(role: EditableRole, display: RoleDisplay): EditableRole {
  return { ...role, display, permissions: display === "cosmetic" ? [] : role.permissions };
}

export function togglePermission(role: EditableRole, id: PermissionId): EditableRole {
  const permissions = role.permissions.includes(id)
    ? role.permissions.filter((p) => p !== id)
    : [...role.permissions, id];
  return { ...role, permissions };
}

export interface PermissionBox {
  checked: boolean;
  blocked: boolean;
  disabled: boolean;
}

export function permissionBox(
  role: EditableRole,
  capabilities: RoleCapabilities,
  id: PermissionId,
  held: ReadonlySet<PermissionId>,
): PermissionBox {
  const checked = role.name === "Owner" || role.permissions.includes(id);
  const blocked = !checked && !held.has(id);
  return { checked, blocked, disabled: !capabilities.canEditPermissions || role.display === "cosmetic" || blocked };
}

export function isHexColour(text: string): boolean {
  return /^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/.test(text.trim());
}

export interface DefaultRoleChoice {
  allowed: boolean;
  /** Why an unchosen role cannot be chosen: "rank", or the labels of the permissions the viewer lacks. */
  reason: "rank" | PermissionId[] | null;
}

/** Whether the viewer may add `role` to the roles every new member gets. */
export function defaultRoleChoice(role: EditableRole, viewer: PermissionStanding): DefaultRoleChoice {
  if (viewer.role === "owner") return { allowed: true, reason: null };
  const position = role.position;
  if (viewer.highestRolePosition === null || typeof position !== "number" || !(viewer.highestRolePosition < position)) {
    return { allowed: false, reason: "rank" };
  }
  const held = new Set(viewer.permissions);
  const missing = role.permissions.filter((p) => !held.has(p));
  return missing.length ? { allowed: false, reason: missing } : { allowed: true, reason: null };
}

/** Sensitive permissions the chosen roles grant, each once, in the order met. */
export function sensitiveGrants(roles: readonly EditableRole[]): PermissionId[] {
  const found: PermissionId[] = [];
  for (const role of roles) {
    for (const p of role.permissions) if (SENSITIVE_DEFAULT_PERMISSIONS.includes(p) && !found.includes(p)) found.push(p);
  }
  return found;
}

export function sameIdSet(a: readonly string[], b: readonly string[]): boolean {
  const x = [...new Set(a)].sort();
  const y = [...new Set(b)].sort();
  return x.length === y.length && x.every((id, i) => id === y[i]);
}
