// The channel access dialog of the administration screens.
export { StoredChannelAccessDialog as ChannelAccessDialog } from "../../admin/channelAccess/StoredChannelAccessDialog";
