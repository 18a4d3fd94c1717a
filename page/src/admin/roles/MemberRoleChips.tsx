// A member's roles in the profile card: read-only chips, or, for a holder of the
// manage-roles permission, chips that are taken away and added at once and reverted on failure.
import { FloatingNode } from "@floating-ui/react";
import { useEffect, useState } from "react";
import { X } from "lucide-react";
import { useHasPermission } from "../../core/permissions";
import type { MemberRole } from "../../core/store/appStore";
import { usePickerLayer } from "../pickerLayer";
import { rolesApi } from "./rolesApi";
import { isAssignableRole } from "./roleRules";
import { useRoles } from "./useRoles";
import "../admin.css";
import "./roles.css";

export function MemberRoleChips(props: { serverUrl: string; publicKey: string; customRoles: readonly MemberRole[] | undefined }) {
  const { serverUrl, publicKey } = props;
  const roles = useRoles(serverUrl).filter(isAssignableRole);
  const canManage = useHasPermission(serverUrl, "manage_roles");
  const [held, setHeld] = useState<string[]>(() => (props.customRoles ?? []).map((r) => r.id));
  const [pending, setPending] = useState<ReadonlySet<string>>(new Set());
  const [open, setOpen] = useState(false);
  const picker = usePickerLayer(open, () => setOpen(false));
  const rolesKey = roles.map((r) => r.id).join(",");
  const heldKey = (props.customRoles ?? []).map((r) => r.id).join(",");
  useEffect(() => setHeld(heldKey ? heldKey.split(",") : []), [publicKey, heldKey, rolesKey]);

  const colourOf = (id: string) => roles.find((r) => r.id === id)?.color ?? props.customRoles?.find((r) => r.id === id)?.color;
  const nameOf = (id: string) => roles.find((r) => r.id === id)?.name ?? props.customRoles?.find((r) => r.id === id)?.name ?? id;

  const change = async (roleId: string, give: boolean) => {
    if (pending.has(roleId)) return;
    setHeld((old) => (give ? [...old, roleId] : old.filter((id) => id !== roleId)));
    setPending((old) => new Set(old).add(roleId));
    const outcome = give
      ? await rolesApi.assign(serverUrl, roleId, publicKey)
      : await rolesApi.unassign(serverUrl, roleId, publicKey);
    if (!outcome.ok) setHeld((old) => (give ? old.filter((id) => id !== roleId) : [...old, roleId]));
    setPending((old) => {
      const next = new Set(old);
      next.delete(roleId);
      return next;
    });
  };

  const addable = roles.filter((r) => !held.includes(r.id));
  return (
    <div className="role-chips" data-testid="member-role-chips">
      {held.map((id) => (
        <span key={id} className={pending.has(id) ? "role-chip admin-dimmed" : "role-chip"} style={{ borderColor: colourOf(id) ?? "#8b8b8b" }}>
          {nameOf(id)}
          {canManage && (
            <button
              type="button"
              aria-label={`Remove ${nameOf(id)}`}
              onClick={() => void change(id, false)}
              className="role-chip-remove"
            >
              <X size={12} />
            </button>
          )}
        </span>
      ))}
      {canManage && (
        <span className="role-chip-add">
          <button
            ref={picker.refs.setReference}
            type="button"
            {...picker.getReferenceProps({ onClick: () => setOpen((o) => !o) })}
            className="role-chip role-chip-add-button"
          >
            Add role
          </button>
          {open && (
            <FloatingNode id={picker.nodeId}>
            <div ref={picker.refs.setFloating} className="role-picker role-chip-list" {...picker.getFloatingProps()}>
              {addable.length === 0 ? (
                <div className="role-picker-empty">No more roles to add</div>
              ) : (
                addable.map((role) => (
                  <button
                    key={role.id}
                    type="button"
                    onClick={() => void change(role.id, true)}
                    className={pending.has(role.id) ? "role-picker-option admin-dimmed" : "role-picker-option"}
                  >
                    <span className="admin-dot role-chip-dot" style={{ background: role.color }} />
                    {role.name}
                  </button>
                ))
              )}
            </div>
            </FloatingNode>
          )}
        </span>
      )}
    </div>
  );
}
