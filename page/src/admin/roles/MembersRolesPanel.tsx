// Members & Roles: every member with their status and custom roles; roles are given and
// taken one request at a time.
import { FloatingNode } from "@floating-ui/react";
import { useEffect, useState } from "react";
import { MoreVertical } from "lucide-react";
import { adminRead, refusalText } from "../adminRequest";
import { usePickerLayer } from "../pickerLayer";
import { membersFromList } from "../../core/memberRecords";
import { useUserInteraction } from "../../core/UserInteractionProvider";
import type { Member } from "../../core/store/appStore";
import { rolesApi } from "./rolesApi";
import { isAssignableRole, type EditableRole } from "./roleRules";
import { ErrorLine } from "../../core/widgets";
import "../../core/widgets/looks.css";
import "../admin.css";
import "./roles.css";

const STATUS_BADGES: Record<string, string> = { owner: "#e53e3e", member: "#68d391" };

function RolePicker(props: { roles: EditableRole[]; onPick: (role: EditableRole) => void; floating: (element: HTMLElement | null) => void; floatingProps: Record<string, unknown> }) {
  return (
    <div ref={props.floating} role="listbox" className="role-picker roles-member-role-picker" {...props.floatingProps}>
      {props.roles.length === 0 ? (
        <div className="role-picker-empty">No roles to add</div>
      ) : (
        props.roles.map((role) => (
          <button key={role.id} type="button" role="option" aria-selected={false} onClick={() => props.onPick(role)} className="role-picker-option">
            <span className="admin-dot roles-member-role-dot" style={{ background: role.color }} />
            {role.name}
          </button>
        ))
      )}
    </div>
  );
}

function MemberRow(props: {
  serverUrl: string;
  member: Member;
  roles: EditableRole[];
  onAssign: (member: Member, role: EditableRole) => void;
  onRemove: (member: Member, roleId: string) => void;
}) {
  const { member } = props;
  const [picking, setPicking] = useState(false);
  const picker = usePickerLayer(picking, () => setPicking(false));
  const [hover, setHover] = useState(false);
  const { openProfile, onContextMenu } = useUserInteraction(member.publicKey, props.serverUrl, member);
  const name = member.nickname || member.username;
  const held = new Set((member.customRoles ?? []).map((role) => role.id));
  const addable = props.roles.filter((role) => isAssignableRole(role) && !held.has(role.id));
  const openCard = (event: React.MouseEvent) => {
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
    openProfile({ left: box.left, right: box.right, top: box.top, bottom: box.bottom });
  };
  return (
    <div
      data-testid="member-role-row"
      onContextMenu={onContextMenu}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      className="roles-member-role-row"
    >
      <button type="button" onClick={openCard} aria-label={`Profile of ${name}`} className="roles-member-avatar-button">
        {member.avatarUrl ? (
          <img src={member.avatarUrl} alt="" width={32} height={32} className="roles-member-avatar" />
        ) : (
          <span className="avatar-initial">
            {[...name][0]?.toUpperCase()}
          </span>
        )}
      </button>
      <button type="button" onClick={openCard} className="roles-member-name">
        {name}
      </button>
      <div className="roles-member-roles">
        {member.role && member.role !== "admin" && STATUS_BADGES[member.role] && (
          <span className="roles-member-badge roles-member-status" style={{ background: STATUS_BADGES[member.role] }}>
            {member.role}
          </span>
        )}
        {(member.customRoles ?? []).map((role) => (
          <span key={role.id} className="roles-member-badge roles-member-role" style={{ borderColor: role.color ?? "#8b8b8b", color: role.color ?? "#8b8b8b" }}>
            {role.name}
            <button
              type="button"
              title={`Remove ${role.name} role`}
              aria-label={`Remove ${role.name} role`}
              onClick={() => props.onRemove(member, role.id)}
              className="roles-member-role-remove"
            >
              ×
            </button>
          </span>
        ))}
        <span className="roles-member-add-role">
          <button
            ref={picker.refs.setReference}
            type="button"
            title="Add role"
            {...picker.getReferenceProps({ onClick: () => setPicking((open) => !open) })}
            className="roles-member-badge roles-member-add-role-button"
          >
            + Add role
          </button>
          {picking && (
            <FloatingNode id={picker.nodeId}>
              <RolePicker
                roles={addable}
                floating={picker.refs.setFloating}
                floatingProps={picker.getFloatingProps()}
                onPick={(role) => {
                  setPicking(false);
                  props.onAssign(member, role);
                }}
              />
            </FloatingNode>
          )}
        </span>
      </div>
      <button
        type="button"
        title="More actions"
        onClick={onContextMenu}
        className={hover ? "roles-member-more roles-member-more-shown" : "roles-member-more"}
      >
        <MoreVertical size={16} />
      </button>
    </div>
  );
}

export function MembersRolesPanel(props: { serverUrl: string }) {
  const { serverUrl } = props;
  const [members, setMembers] = useState<Member[] | null>(null);
  const [roles, setRoles] = useState<EditableRole[]>([]);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void Promise.all([adminRead(serverUrl, "/members"), rolesApi.list(serverUrl)]).then(([list, roleList]) => {
      if (!live) return;
      setMembers((list.ok ? membersFromList(list.body) : null) ?? []);
      setRoles(roleList ?? []);
    });
    return () => {
      live = false;
    };
  }, [serverUrl]);

  const patch = (key: string, change: (m: Member) => Member) =>
    setMembers((old) => old?.map((m) => (m.publicKey === key ? change(m) : m)) ?? old);

  const assign = async (member: Member, role: EditableRole) => {
    setError(null);
    const outcome = await rolesApi.assign(serverUrl, role.id, member.publicKey);
    if (!outcome.ok) return setError(refusalText(outcome, "Could not assign role."));
    patch(member.publicKey, (m) =>
      (m.customRoles ?? []).some((r) => r.id === role.id)
        ? m
        : { ...m, customRoles: [...(m.customRoles ?? []), { id: role.id, name: role.name, color: role.color }] },
    );
  };

  const remove = async (member: Member, roleId: string) => {
    setError(null);
    const outcome = await rolesApi.unassign(serverUrl, roleId, member.publicKey);
    if (!outcome.ok) return setError(refusalText(outcome, "Could not remove role."));
    patch(member.publicKey, (m) => ({ ...m, customRoles: (m.customRoles ?? []).filter((r) => r.id !== roleId) }));
  };

  return (
    <div>
      <h2 className="admin-title roles-members-title">Members & Roles</h2>
      <div className="muted-text roles-members-count">
        {members === null ? "Loading…" : `${members.length} ${members.length === 1 ? "member" : "members"}`}
      </div>
      <ErrorLine text={error} />
      {members?.map((member) => (
        <MemberRow
          key={member.publicKey}
          serverUrl={serverUrl}
          member={member}
          roles={roles}
          onAssign={(m, r) => void assign(m, r)}
          onRemove={(m, id) => void remove(m, id)}
        />
      ))}
    </div>
  );
}
