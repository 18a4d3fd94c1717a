// A member's roles in the profile card: read-only chips, or, for a holder of the
// manage-roles permission, chips that are taken away and added at once and reverted on failure.
import { useEffect, useState } from "react";
import { X } from "lucide-react";
import { useHasPermission } from "../../core/permissions";
import type { MemberRole } from "../../core/store/appStore";
import { MUTED } from "../adminUi";
import { rolesApi } from "./rolesApi";
import { isAssignableRole } from "./roleRules";
import { useRoles } from "./useRoles";

const chip = (color: string | undefined) => ({
  fontSize: 12,
  padding: "2px 8px",
  borderRadius: 10,
  border: `1px solid ${color ?? "#8b8b8b"}`,
  display: "inline-flex",
  alignItems: "center",
  gap: 4,
});

export function MemberRoleChips(props: { serverUrl: string; publicKey: string; customRoles: readonly MemberRole[] | undefined }) {
  const { serverUrl, publicKey } = props;
  const roles = useRoles(serverUrl).filter(isAssignableRole);
  const canManage = useHasPermission(serverUrl, "manage_roles");
  const [held, setHeld] = useState<string[]>(() => (props.customRoles ?? []).map((r) => r.id));
  const [pending, setPending] = useState<ReadonlySet<string>>(new Set());
  const [open, setOpen] = useState(false);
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
    <div style={{ display: "flex", flexWrap: "wrap", gap: 4, marginTop: 8 }} data-testid="member-role-chips">
      {held.map((id) => (
        <span key={id} style={{ ...chip(colourOf(id)), opacity: pending.has(id) ? 0.5 : 1 }}>
          {nameOf(id)}
          {canManage && (
            <button
              type="button"
              aria-label={`Remove ${nameOf(id)}`}
              onClick={() => void change(id, false)}
              style={{ background: "none", border: "none", color: "inherit", padding: 0, cursor: "pointer", display: "flex" }}
            >
              <X size={12} />
            </button>
          )}
        </span>
      ))}
      {canManage && (
        <span style={{ position: "relative" }}>
          <button type="button" onClick={() => setOpen((o) => !o)} style={{ ...chip(undefined), background: "none", color: MUTED, cursor: "pointer" }}>
            Add role
          </button>
          {open && (
            <div
              style={{
                position: "absolute",
                top: "100%",
                left: 0,
                zIndex: 10,
                maxHeight: 180,
                overflowY: "auto",
                minWidth: 150,
                background: "var(--color2, #1e1e1e)",
                border: "1px solid var(--borderColor, #333)",
                borderRadius: 8,
                padding: 4,
              }}
            >
              {addable.length === 0 ? (
                <div style={{ padding: 6, fontSize: 12, color: MUTED }}>No more roles to add</div>
              ) : (
                addable.map((role) => (
                  <button
                    key={role.id}
                    type="button"
                    onClick={() => void change(role.id, true)}
                    style={{ display: "flex", gap: 6, alignItems: "center", width: "100%", padding: 6, background: "none", border: "none", color: "inherit", cursor: "pointer", fontSize: 12, opacity: pending.has(role.id) ? 0.5 : 1 }}
                  >
                    <span style={{ width: 8, height: 8, borderRadius: 4, background: role.color }} />
                    {role.name}
                  </button>
                ))
              )}
            </div>
          )}
        </span>
      )}
    </div>
  );
}
