// The profile card lives with the settings and profile screens.
export { ProfileCard } from "../settings/ProfileCard";
export type { AnchorRect as CardAnchor } from "../settings/cardPlacement";
