// One profile card and one user menu for the whole main screen; rows of people open them
// through `useUserInteraction`. The card and the server's member menu are the screens'
// own, handed in by whoever mounts the provider.
import { createContext, Suspense, useCallback, useContext, useMemo, useState, type ComponentType, type MouseEvent, type ReactNode } from "react";
import type { AnchorRect as CardAnchor } from "./cardPlacement";
import type { Member } from "./store/appStore";
import { ContextMenu } from "./widgets/ContextMenu";
import { LayerNode, LayerTree, useLayerParent } from "./widgets/layerTree";
import type { MenuOption } from "./widgets/menuOption";

export interface UserCardProps {
  user: Member;
  publicKey: string;
  serverUrl: string | null;
  anchor: CardAnchor;
  onClose(): void;
}

export interface MemberMenuProps {
  serverUrl: string;
  targetPublicKey: string;
  member: Member;
  position: { x: number; y: number } | null;
  onViewProfile(): void;
  onClose(): void;
  extraOptions: MenuOption[];
  slot?: ReactNode;
}

/** What a menu on a person in a voice room adds: `identity` is the person's room identity. */
export interface VoiceMenuPartProps {
  identity: string;
  publicKey: string;
}

interface Target {
  publicKey: string;
  serverUrl: string | null;
  user: Member;
  // Set when the menu is opened on a person in a voice room.
  voiceIdentity?: string;
  // The layer (a dialog) of the row it was opened from: the card and menus stack over it.
  layer?: string;
}

interface InteractionControls {
  openCard(target: Target, anchor: CardAnchor): void;
  openMenu(target: Target, position: { x: number; y: number }): void;
}

const InteractionContext = createContext<InteractionControls | null>(null);

export const OUTSIDE_PROVIDER = "useUserInteraction must be used within a UserInteractionProvider (mounted once in screen)";

function userMenu(target: Target, openProfile: () => void): MenuOption[] {
  return [
    { label: "Profile", action: openProfile },
    { label: "Copy Public Key", action: () => void navigator.clipboard?.writeText(target.publicKey).catch(() => {}) },
  ];
}

export function UserInteractionProvider({
  children,
  ProfileCard,
  MemberMenu,
  VoiceMenuPart,
}: {
  children?: ReactNode;
  ProfileCard?: ComponentType<UserCardProps>;
  // Without one, a member of a server gets the plain menu as anyone else.
  MemberMenu?: ComponentType<MemberMenuProps>;
  VoiceMenuPart?: ComponentType<VoiceMenuPartProps>;
}) {
  const voicePart = (target: Target) =>
    target.voiceIdentity !== undefined && VoiceMenuPart ? <VoiceMenuPart identity={target.voiceIdentity} publicKey={target.publicKey} /> : undefined;
  const [card, setCard] = useState<{ target: Target; anchor: CardAnchor } | null>(null);
  const [menu, setMenu] = useState<{ target: Target; position: { x: number; y: number } } | null>(null);
  // The moderation dialogs outlive the menu that opened them, so its target stays until the next menu.
  const [moderated, setModerated] = useState<{ target: Target; position: { x: number; y: number } | null } | null>(null);
  const controls = useMemo<InteractionControls>(
    () => ({
      openCard: (target, anchor) => setCard({ target, anchor }),
      openMenu: (target, position) => (target.serverUrl && MemberMenu ? setModerated({ target, position }) : setMenu({ target, position })),
    }),
    [MemberMenu],
  );
  return (
    <LayerTree>
      <InteractionContext.Provider value={controls}>
        {children}
        <LayerNode id={card?.target.layer}>
          {card && ProfileCard && (
            <Suspense fallback={null}>
              <ProfileCard
                user={card.target.user}
                publicKey={card.target.publicKey}
                serverUrl={card.target.serverUrl}
                anchor={card.anchor}
                onClose={() => setCard(null)}
              />
            </Suspense>
          )}
        </LayerNode>
        <LayerNode id={moderated?.target.layer}>
          {moderated?.target.serverUrl && MemberMenu && (
            <MemberMenu
              key={moderated.target.publicKey}
              serverUrl={moderated.target.serverUrl}
              targetPublicKey={moderated.target.publicKey}
              member={moderated.target.user}
              position={moderated.position}
              onViewProfile={() => {
                const { x, y } = moderated.position ?? { x: 0, y: 0 };
                setCard({ target: moderated.target, anchor: { left: x, right: x, top: y, bottom: y } });
              }}
              onClose={() => setModerated((old) => (old ? { ...old, position: null } : old))}
              extraOptions={userMenu(moderated.target, () => {}).slice(1)}
              slot={voicePart(moderated.target)}
            />
          )}
        </LayerNode>
        <LayerNode id={menu?.target.layer}>
          {menu && (
            <ContextMenu
              position={menu.position}
              options={userMenu(menu.target, () => {
                const { x, y } = menu.position;
                setCard({ target: menu.target, anchor: { left: x, right: x, top: y, bottom: y } });
              })}
              onClose={() => setMenu(null)}
              slot={voicePart(menu.target)}
            />
          )}
        </LayerNode>
      </InteractionContext.Provider>
    </LayerTree>
  );
}

export function useUserInteraction(
  publicKey: string | null | undefined,
  serverUrl: string | null,
  user: Member | null | undefined,
  voiceIdentity?: string,
) {
  const controls = useContext(InteractionContext);
  if (!controls) throw new Error(OUTSIDE_PROVIDER);
  const layer = useLayerParent();
  const openProfile = useCallback(
    (anchor: CardAnchor) => {
      if (user && publicKey) controls.openCard({ publicKey, serverUrl, user, layer }, anchor);
    },
    [controls, publicKey, serverUrl, user, layer],
  );
  const onContextMenu = useCallback(
    (event: MouseEvent) => {
      if (!user || !publicKey) return;
      event.preventDefault();
      event.stopPropagation();
      controls.openMenu({ publicKey, serverUrl, user, voiceIdentity, layer }, { x: event.clientX, y: event.clientY });
    },
    [controls, publicKey, serverUrl, user, voiceIdentity, layer],
  );
  return { openProfile, onContextMenu };
}
