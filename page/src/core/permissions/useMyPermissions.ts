// Selectors over the store's `myPermissions`: each re-renders its caller only when that
// server's list changes.
import { useMemo } from "react";
import { useAppStore } from "../store/appStore";
import type { PermissionId } from "./permissionIds";

const NO_PERMISSIONS: readonly PermissionId[] = Object.freeze([]);

function useStoredList(serverUrl: string | null | undefined): readonly PermissionId[] {
  return useAppStore((state) => (serverUrl ? state.myPermissions[serverUrl] : undefined) ?? NO_PERMISSIONS);
}

// The same set object for as long as the stored list object is the same.
export function useMyPermissions(serverUrl: string | null | undefined): ReadonlySet<PermissionId> {
  const list = useStoredList(serverUrl);
  return useMemo(() => new Set(list), [list]);
}

export function useHasPermission(serverUrl: string | null | undefined, permission: PermissionId): boolean {
  return useAppStore((state) => {
    const list = serverUrl ? state.myPermissions[serverUrl] : undefined;
    return Array.isArray(list) && list.includes(permission);
  });
}
