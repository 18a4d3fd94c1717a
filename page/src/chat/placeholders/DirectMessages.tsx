// The direct-message screens the main screen mounts, and the friend and direct-message
// listeners that run for the whole session.
export { DirectMessageServices, DmConversationView, DmHeader, DmListPane } from "../directMessages";
