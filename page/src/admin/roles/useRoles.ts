// The store's role list of a server, loaded once on first use; real-time events keep it current.
import { useEffect } from "react";
import { apiFetch } from "../../core/api";
import { normalizeRoleDisplay, useAppStore, type Role } from "../../core/store/appStore";
import { DEFAULT_ROLE_COLOR } from "./roleRules";
import { rolesLoader } from "./rolesLoader";

const NO_ROLES: readonly Role[] = Object.freeze([]);

export function toStoreRole(value: unknown): Role | null {
  if (typeof value !== "object" || value === null) return null;
  const raw = value as Record<string, unknown>;
  if (typeof raw.id !== "string" || typeof raw.name !== "string") return null;
  return {
    id: raw.id,
    name: raw.name,
    color: typeof raw.color === "string" && raw.color ? raw.color : DEFAULT_ROLE_COLOR,
    isBuiltIn: raw.isBuiltIn === true,
    display: normalizeRoleDisplay(raw.display),
  };
}

export async function loadRoles(serverUrl: string): Promise<void> {
  const before = useAppStore.getState().roles[serverUrl];
  const response = await apiFetch(serverUrl, "/roles");
  if (!response.ok) throw new Error(`GET /roles failed: ${response.status}`);
  const body: unknown = await response.json();
  if (!Array.isArray(body)) throw new Error("GET /roles: unexpected body");
  const roles = body.map(toStoreRole).filter((role): role is Role => role !== null);
  // A list that arrived by a real-time event meanwhile is newer than this answer.
  if (useAppStore.getState().roles[serverUrl] !== before) return;
  useAppStore.getState().setRoles(serverUrl, roles);
}

export function useRoles(serverUrl: string | null | undefined): readonly Role[] {
  const roles = useAppStore((state) => (serverUrl ? state.roles[serverUrl] : undefined));
  const known = roles !== undefined;
  useEffect(() => {
    if (serverUrl && !known) void rolesLoader.ensureLoaded(serverUrl, () => loadRoles(serverUrl));
  }, [serverUrl, known]);
  return roles ?? NO_ROLES;
}
