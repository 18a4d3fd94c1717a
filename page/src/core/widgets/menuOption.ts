import type { ReactNode } from "react";
import type { PermissionId } from "../permissions/permissionIds";

export interface MenuOption {
  label: string;
  icon?: ReactNode;
  action: () => void;
  destructive?: boolean;
}

export type MemberRank = "owner" | "admin" | "member";

export interface RoleGatedOption extends MenuOption {
  badge?: number;
  minRole?: MemberRank;
  minPermission?: PermissionId | PermissionId[];
}
