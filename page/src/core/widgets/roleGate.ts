import type { MemberRank, RoleGatedOption } from "./menuOption";

export const ROLE_RANK: Record<MemberRank, number> = { owner: 2, admin: 1, member: 0 };

// A permission requirement decides alone; otherwise a role requirement; otherwise shown.
export function isOptionVisible(
  option: RoleGatedOption,
  currentRole: MemberRank | null | undefined,
  permissions: ReadonlySet<string> | readonly string[] | null | undefined,
): boolean {
  if (option.minPermission !== undefined) {
    const needed = Array.isArray(option.minPermission) ? option.minPermission : [option.minPermission];
    const held = permissions instanceof Set ? permissions : new Set(permissions ?? []);
    return needed.some((id) => held.has(id));
  }
  if (option.minRole !== undefined) {
    return currentRole != null && ROLE_RANK[currentRole] >= ROLE_RANK[option.minRole];
  }
  return true;
}

export function badgeText(count: number): string {
  return count > 99 ? "99+" : String(count);
}
