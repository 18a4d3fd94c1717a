// New Member Roles: the roles everyone gets the moment their request is approved.
import { useEffect, useMemo, useState } from "react";
import { permissionLabel, type PermissionStanding } from "../../core/permissions";
import { refusalText } from "../adminRequest";
import { StatusLine, TabHeading } from "../adminUi";
import { serverSettingsApi } from "../serverSettings/serverSettingsApi";
import { useSavedStatus } from "../serverSettings/useSettingWrite";
import { permissionsApi, rolesApi } from "./rolesApi";
import { defaultRoleChoice, isAssignableRole, sameIdSet, sensitiveGrants, type EditableRole } from "./roleRules";
import { Button, ErrorLine } from "../../core/widgets";
import "./roles.css";

const NO_STANDING: PermissionStanding = { role: "member", highestRolePosition: null, permissions: [] };
const labels = (ids: readonly string[]) => ids.map(permissionLabel).join(", ");

export function DefaultRolesPanel(props: { serverUrl: string }) {
  const { serverUrl } = props;
  const [loading, setLoading] = useState(true);
  const [roles, setRoles] = useState<EditableRole[]>([]);
  const [savedIds, setSavedIds] = useState<string[]>([]);
  const [chosen, setChosen] = useState<string[]>([]);
  const [standing, setStanding] = useState<PermissionStanding>(NO_STANDING);
  const [saving, setSaving] = useState(false);
  const status = useSavedStatus();

  useEffect(() => {
    let live = true;
    setLoading(true);
    void Promise.all([rolesApi.list(serverUrl), serverSettingsApi.defaultRoles(serverUrl), permissionsApi.mine(serverUrl)]).then(
      ([list, ids, mine]) => {
        if (!live) return;
        setRoles((list ?? []).filter(isAssignableRole));
        setSavedIds(ids ?? []);
        setChosen(ids ?? []);
        setStanding(mine ?? NO_STANDING);
        setLoading(false);
      },
    );
    return () => {
      live = false;
    };
  }, [serverUrl]);

  const assignable = useMemo(() => new Set(roles.map((role) => role.id)), [roles]);
  const chosenRoles = roles.filter((role) => chosen.includes(role.id));
  const warnings = sensitiveGrants(chosenRoles);
  const changed = !sameIdSet(
    chosen.filter((id) => assignable.has(id)),
    savedIds.filter((id) => assignable.has(id)),
  );

  const toggle = (role: EditableRole) =>
    setChosen((old) => (old.includes(role.id) ? old.filter((id) => id !== role.id) : [...old, role.id]));

  const save = async () => {
    const roleIds = roles.filter((role) => chosen.includes(role.id)).map((role) => role.id);
    setSaving(true);
    status.clear();
    const outcome = await serverSettingsApi.saveDefaultRoles(serverUrl, roleIds);
    setSaving(false);
    if (outcome.ok) {
      setSavedIds(roleIds);
      status.succeed();
    } else status.fail(refusalText(outcome, "Could not save the default roles."));
  };

  return (
    <div>
      <TabHeading
        title="New Member Roles"
        text="Roles given automatically to everyone who joins, the moment their request is approved. Members who are already here are not changed."
      />
      {!loading && roles.length === 0 && (
        <div className="muted-text">This server has no roles that can be given out yet. Create one under Roles first.</div>
      )}
      {roles.map((role) => {
        const isChosen = chosen.includes(role.id);
        const choice = defaultRoleChoice(role, standing);
        const blocked = !isChosen && !choice.allowed;
        return (
          <label
            key={role.id}
            className={blocked ? "default-role admin-dimmed" : "default-role"}
          >
            <input type="checkbox" checked={isChosen} disabled={blocked || saving} onChange={() => toggle(role)} />
            <span className="admin-dot default-role-dot" style={{ background: role.color }} />
            <span>
              <b>{role.name}</b>
              <div className="admin-muted">{role.permissions.length ? `Grants: ${labels(role.permissions)}` : "No permissions — a plain label."}</div>
              {blocked && (
                <div className="admin-muted">
                  {choice.reason === "rank"
                    ? "You can only add roles ranked below your own."
                    : `You can’t add this: it grants ${labels(choice.reason ?? [])}, which you don’t hold.`}
                </div>
              )}
            </span>
          </label>
        );
      })}
      <ErrorLine className="default-role-warning" text={warnings.length > 0 ? `Heads up: everyone who joins will hold ${labels(warnings)}.` : null} />
      <div className="admin-save-row">
        <Button size="wide" tone="accent" disabled={!changed || loading || saving} onClick={() => void save()}>
          Save
        </Button>
        <StatusLine status={status.status} />
      </div>
    </div>
  );
}
