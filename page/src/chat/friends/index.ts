// Friends and friend requests.
export { FriendsLoader, FriendRequestListener } from "./FriendsLoader";
export { friendActions, friendStateOf, useFriendActions, useFriendState, type FriendState } from "./friendActions";
export * from "./friendsApi";
export { BlockedUsersDialog, type BlockedUsersDialogProps } from "./BlockedUsersDialog";
