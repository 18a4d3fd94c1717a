// The Roles tab: the roles in rank order, dragged to reorder, and the selected role's name,
// colour, display and permissions. Every edit stays local until "Save Changes".
import { useEffect, useRef, useState } from "react";
import { GripVertical, X } from "lucide-react";
import { Button, ModalDialog, TextField } from "../../core/widgets";
import { permissionLabel, type PermissionId, type PermissionStanding } from "../../core/permissions";
import { StatusLine, TabHeading } from "../adminUi";
import { refusalText } from "../adminRequest";
import { useSavedStatus } from "../serverSettings/useSettingWrite";
import { permissionsApi, rolesApi } from "./rolesApi";
import "./roles.css";
import {
  isDropTarget,
  isFixedRole,
  moveRole,
  newRole,
  newRoleId,
  permissionBox,
  pickerColour,
  rankOrder,
  roleCapabilities,
  togglePermission,
  withDisplay,
  withNewRole,
  type EditableRole,
} from "./roleRules";

const NO_STANDING: PermissionStanding = { role: "member", highestRolePosition: null, permissions: [] };

export function cosmeticConfirmText(count: number): string {
  const permissions = count === 1 ? "permission" : "permissions";
  const pronoun = count === 1 ? "it" : "they";
  return `A cosmetic role is a label shown in its own member-list group and can't hold permissions. This one currently grants ${count} ${permissions} — ${pronoun} will be cleared. Nothing is saved until you press Save Changes.`;
}

// The owner outranks every role, so it may save even without a rank position of its own.
export function canSave(standing: PermissionStanding): boolean {
  return standing.role === "owner" || standing.highestRolePosition !== null;
}

function lockedNote(role: EditableRole): string {
  if (role.name === "Owner") return "(all permissions, cannot be changed)";
  if (role.name === "Member") return "(no permissions — the default status for a plain member)";
  return "(you don't outrank this role)";
}

export function RolesEditor(props: { serverUrl: string }) {
  const { serverUrl } = props;
  const [loading, setLoading] = useState(true);
  const [roles, setRoles] = useState<readonly EditableRole[]>([]);
  const [catalogue, setCatalogue] = useState<PermissionId[]>([]);
  const [standing, setStanding] = useState<PermissionStanding>(NO_STANDING);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [confirmCosmetic, setConfirmCosmetic] = useState(false);
  const [saving, setSaving] = useState(false);
  const saved = useSavedStatus();
  const drag = useRef<{ from: number; target: number | null } | null>(null);
  const [dragging, setDragging] = useState<{ from: number; target: number | null } | null>(null);

  useEffect(() => {
    let live = true;
    setLoading(true);
    void Promise.all([rolesApi.list(serverUrl), permissionsApi.catalogue(serverUrl), permissionsApi.mine(serverUrl)]).then(
      ([list, ids, mine]) => {
        if (!live) return;
        const ok = list !== null && ids !== null && mine !== null;
        const ordered = ok ? rankOrder(list) : [];
        setRoles(ordered);
        setCatalogue(ok ? ids : []);
        setStanding(ok ? mine : NO_STANDING);
        setSelectedId(ordered.find((role) => !isFixedRole(role))?.id ?? null);
        setLoading(false);
      },
    );
    return () => {
      live = false;
    };
  }, [serverUrl]);

  // A drag ends wherever the pointer is released.
  useEffect(() => {
    if (!dragging) return;
    const finish = () => {
      const current = drag.current;
      drag.current = null;
      setDragging(null);
      if (current) setRoles((old) => moveRole(old, current.from, current.target));
    };
    window.addEventListener("pointerup", finish);
    return () => window.removeEventListener("pointerup", finish);
  }, [dragging]);

  const index = roles.findIndex((role) => role.id === selectedId);
  const selected = index >= 0 ? roles[index] : null;
  const caps = roleCapabilities(selected, index, standing);
  const held = new Set(standing.permissions);

  const update = (id: string, change: (role: EditableRole) => EditableRole) =>
    setRoles((old) => old.map((role) => (role.id === id ? change(role) : role)));

  const select = (id: string) => {
    setSelectedId(id);
    saved.clear();
  };

  const remove = (id: string) => {
    setRoles((old) => old.filter((role) => role.id !== id));
    if (selectedId === id) setSelectedId(null);
  };

  const addRole = () => {
    const role = newRole(newRoleId());
    setRoles((old) => withNewRole(old, role));
    setSelectedId(role.id);
  };

  const setCosmetic = (on: boolean) => {
    if (!selected || !caps.canToggleDisplay) return;
    if (!on) update(selected.id, (role) => withDisplay(role, "hoist"));
    else if (selected.permissions.length === 0) update(selected.id, (role) => withDisplay(role, "cosmetic"));
    else setConfirmCosmetic(true);
  };

  const save = async () => {
    setSaving(true);
    saved.clear();
    const outcome = await rolesApi.saveAll(serverUrl, roles);
    setSaving(false);
    if (outcome.ok) saved.succeed();
    else saved.fail(refusalText(outcome, "Failed to save roles."));
  };

  if (loading) {
    return (
      <div role="progressbar" aria-label="Loading roles" className="admin-muted">
        Loading…
      </div>
    );
  }

  return (
    <div>
      <TabHeading
        title="Roles"
        text="Drag to reorder — Owner stays on top, Member stays on bottom. You can only edit roles below your own rank."
      />
      <div className="roles-columns">
        <div className="roles-list" data-testid="role-list">
          {roles.map((role, i) => {
            const c = roleCapabilities(role, i, standing);
            const isTarget = dragging?.target === i && dragging.from !== i;
            return (
              <div
                key={role.id}
                data-testid="role-row"
                onClick={() => select(role.id)}
                onPointerEnter={() => {
                  if (drag.current && isDropTarget(roles, i, standing)) {
                    drag.current = { ...drag.current, target: i };
                    setDragging(drag.current);
                  }
                }}
                className={`roles-row${role.id === selectedId ? " roles-row-selected" : ""}${isTarget ? " roles-row-target" : ""}`}
              >
                <span
                  aria-label={`Move ${role.name}`}
                  onPointerDown={(event) => {
                    if (!c.canMove) return;
                    event.preventDefault();
                    drag.current = { from: i, target: null };
                    setDragging(drag.current);
                  }}
                  className={c.canMove ? "roles-grip roles-grip-movable" : "roles-grip"}
                >
                  <GripVertical size={14} />
                </span>
                <span className="roles-swatch">
                  <span className="roles-swatch-colour" style={{ background: role.color }} />
                  {c.canRecolor && (
                    <input
                      type="color"
                      aria-label={`Colour of ${role.name}`}
                      defaultValue={pickerColour(role.color)}
                      onClick={(event) => event.stopPropagation()}
                      onBlur={(event) => {
                        // The picker answers #rrggbb: an unchanged #abc comes back as #aabbcc and stays #abc.
                        const colour = event.target.value;
                        if (colour !== pickerColour(role.color)) update(role.id, (r) => ({ ...r, color: colour }));
                      }}
                      className="roles-swatch-picker"
                    />
                  )}
                </span>
                {c.canRename ? (
                  <TextField
                    look="admin"
                    aria-label={`Name of ${role.name}`}
                    defaultValue={role.name}
                    onClick={(event) => event.stopPropagation()}
                    onFocus={() => select(role.id)}
                    onBlur={(event) => {
                      const name = event.target.value;
                      if (name !== role.name) update(role.id, (r) => ({ ...r, name }));
                    }}
                    className="roles-name-field"
                  />
                ) : (
                  <span className="roles-name">{role.name}</span>
                )}
                {isFixedRole(role) ? (
                  <span className="roles-tag">fixed</span>
                ) : role.isBuiltIn ? (
                  <span className="roles-tag">built-in</span>
                ) : null}
                {c.canDelete && (
                  <button
                    type="button"
                    title="Remove role"
                    aria-label="Remove role"
                    onClick={(event) => {
                      event.stopPropagation();
                      remove(role.id);
                    }}
                    className="roles-remove"
                  >
                    <X size={14} />
                  </button>
                )}
              </div>
            );
          })}
          <Button size="wide" className="roles-add" onClick={addRole}>
            Add Role
          </Button>
        </div>

        {selected && (
          <div className="roles-details" data-testid="role-details">
            <div className="roles-details-name">
              {selected.name}
              {!caps.canEditPermissions && (
                <span className="roles-locked">{lockedNote(selected)}</span>
              )}
            </div>

            <div className="roles-display">
              {selected.isBuiltIn ? (
                <div className="muted-text">
                  Built-in roles can't be shown separately in the member list. If you want a section like this for {selected.name},
                  create a custom Cosmetic role and position it where you'd like it to appear.
                </div>
              ) : (
                <>
                  <label className="admin-checkbox-row">
                    <input
                      type="checkbox"
                      checked={selected.display !== "none"}
                      disabled={!caps.canToggleDisplay || selected.display === "cosmetic"}
                      onChange={() => update(selected.id, (r) => withDisplay(r, r.display === "none" ? "hoist" : "none"))}
                    />
                    <span>
                      <b>Display separately</b>
                      <div className="admin-muted">
                        Members with this role get their own labeled section in the member list, instead of just Online/Offline.
                      </div>
                    </span>
                  </label>
                  <label className="admin-checkbox-row roles-cosmetic">
                    <input
                      type="checkbox"
                      checked={selected.display === "cosmetic"}
                      disabled={!caps.canToggleDisplay}
                      onChange={() => setCosmetic(selected.display !== "cosmetic")}
                    />
                    <span>
                      <b>Cosmetic role</b>
                      <div className="admin-muted">Purely decorative — always shown in its own group, and holds no permissions.</div>
                    </span>
                  </label>
                </>
              )}
            </div>

            {selected.display === "cosmetic" && (
              <div className="muted-text roles-cosmetic-note">
                Cosmetic roles are labels only. Turn off “Cosmetic role” above to give this role permissions.
              </div>
            )}

            <div data-testid="permission-list">
              {catalogue.map((id) => {
                const box = permissionBox(selected, caps, id, held);
                const hint = box.blocked && caps.canEditPermissions && selected.display !== "cosmetic";
                return (
                  <label
                    key={id}
                    title={hint ? "You can't grant a permission you don't hold yourself" : undefined}
                    className={hint ? "roles-permission admin-dimmed" : "roles-permission"}
                  >
                    <input
                      type="checkbox"
                      checked={box.checked}
                      disabled={box.disabled}
                      onChange={() => {
                        if (caps.canEditPermissions && selected.display !== "cosmetic") update(selected.id, (r) => togglePermission(r, id));
                      }}
                    />
                    {permissionLabel(id)}
                  </label>
                );
              })}
            </div>
          </div>
        )}
      </div>

      <div className="admin-save-row roles-save">
        <Button size="wide" tone="accent" disabled={saving || !canSave(standing)} onClick={() => void save()}>
          {saving ? "Saving…" : "Save Changes"}
        </Button>
        <StatusLine status={saved.status} testId="roles-status" />
      </div>

      <ModalDialog
        open={confirmCosmetic && selected !== null}
        onClose={() => setConfirmCosmetic(false)}
        title={`Make “${selected?.name ?? ""}” cosmetic?`}
        description={cosmeticConfirmText(selected?.permissions.length ?? 0)}
      >
        <div className="button-row">
          <Button size="wide" onClick={() => setConfirmCosmetic(false)}>Cancel</Button>
          <Button
            size="wide"
            tone="danger"
            onClick={() => {
              if (selected) update(selected.id, (r) => withDisplay(r, "cosmetic"));
              setConfirmCosmetic(false);
            }}
          >
            Make Cosmetic
          </Button>
        </div>
      </ModalDialog>
    </div>
  );
}
