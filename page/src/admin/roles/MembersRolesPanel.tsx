// Members & Roles: every member with their status and custom roles; roles are given and
// taken one request at a time.
import { useEffect, useRef, useState } from "react";
import { MoreVertical } from "lucide-react";
import { adminRead, refusalText } from "../adminRequest";
import { MUTED } from "../adminUi";
import { membersFromList } from "../../core/memberRecords";
import { useUserInteraction } from "../../core/UserInteractionProvider";
import type { Member } from "../../core/store/appStore";
import { rolesApi } from "./rolesApi";
import { isAssignableRole, type EditableRole } from "./roleRules";
import { ErrorLine } from "../../core/widgets";

const STATUS_BADGES: Record<string, string> = { owner: "#e53e3e", member: "#68d391" };

function RolePicker(props: { roles: EditableRole[]; onPick: (role: EditableRole) => void; onClose: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  const close = useRef(props.onClose);
  close.current = props.onClose;
  useEffect(() => {
    const onDown = (event: MouseEvent) => {
      if (box.current && event.target instanceof Node && !box.current.contains(event.target)) close.current();
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, []);
  return (
    <div
      ref={box}
      role="listbox"
      style={{
        position: "absolute",
        zIndex: 10,
        top: "100%",
        right: 0,
        background: "var(--color2, #1e1e1e)",
        border: "1px solid var(--borderColor, #333)",
        borderRadius: 8,
        padding: 4,
        minWidth: 160,
      }}
    >
      {props.roles.length === 0 ? (
        <div style={{ padding: 6, color: MUTED, fontSize: 13 }}>No roles to add</div>
      ) : (
        props.roles.map((role) => (
          <button
            key={role.id}
            type="button"
            role="option"
            aria-selected={false}
            onClick={() => props.onPick(role)}
            style={{ display: "flex", gap: 6, alignItems: "center", width: "100%", padding: 6, background: "none", border: "none", color: "inherit", cursor: "pointer", fontSize: 13 }}
          >
            <span style={{ width: 10, height: 10, borderRadius: 5, background: role.color }} />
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
      style={{ display: "flex", alignItems: "center", gap: 10, padding: "8px 0", borderBottom: "1px solid var(--borderColor, #2e2e2e)" }}
    >
      <button type="button" onClick={openCard} aria-label={`Profile of ${name}`} style={{ background: "none", border: "none", padding: 0, cursor: "pointer" }}>
        {member.avatarUrl ? (
          <img src={member.avatarUrl} alt="" width={32} height={32} style={{ borderRadius: 16, display: "block" }} />
        ) : (
          <span style={{ width: 32, height: 32, borderRadius: 16, background: "var(--blue9, #5865f2)", color: "#fff", display: "flex", alignItems: "center", justifyContent: "center", fontWeight: 700 }}>
            {[...name][0]?.toUpperCase()}
          </span>
        )}
      </button>
      <button type="button" onClick={openCard} style={{ background: "none", border: "none", color: "inherit", cursor: "pointer", fontWeight: 600, padding: 0 }}>
        {name}
      </button>
      <div style={{ display: "flex", flexWrap: "wrap", gap: 4, flex: 1, alignItems: "center" }}>
        {member.role && member.role !== "admin" && STATUS_BADGES[member.role] && (
          <span style={{ fontSize: 11, padding: "1px 6px", borderRadius: 4, background: STATUS_BADGES[member.role], color: "#fff" }}>{member.role}</span>
        )}
        {(member.customRoles ?? []).map((role) => (
          <span key={role.id} style={{ fontSize: 11, padding: "1px 6px", borderRadius: 4, border: `1px solid ${role.color ?? "#8b8b8b"}`, color: role.color ?? "#8b8b8b", display: "inline-flex", gap: 4 }}>
            {role.name}
            <button
              type="button"
              title={`Remove ${role.name} role`}
              aria-label={`Remove ${role.name} role`}
              onClick={() => props.onRemove(member, role.id)}
              style={{ background: "none", border: "none", color: "inherit", cursor: "pointer", padding: 0, fontSize: 11 }}
            >
              ×
            </button>
          </span>
        ))}
        <span style={{ position: "relative" }}>
          <button
            type="button"
            title="Add role"
            onClick={() => setPicking((open) => !open)}
            style={{ fontSize: 11, padding: "1px 6px", borderRadius: 4, border: "1px dashed var(--borderColor, #555)", background: "none", color: MUTED, cursor: "pointer" }}
          >
            + Add role
          </button>
          {picking && (
            <RolePicker
              roles={addable}
              onClose={() => setPicking(false)}
              onPick={(role) => {
                setPicking(false);
                props.onAssign(member, role);
              }}
            />
          )}
        </span>
      </div>
      <button
        type="button"
        title="More actions"
        onClick={onContextMenu}
        style={{ visibility: hover ? "visible" : "hidden", background: "none", border: "none", color: MUTED, cursor: "pointer", display: "flex" }}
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
      <h2 style={{ margin: "0 0 4px", fontSize: 20 }}>Members & Roles</h2>
      <div style={{ color: MUTED, fontSize: 13, marginBottom: 12 }}>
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
