// The access dialog for a channel the store knows, as the channel list opens it.
import { useAppStore } from "../../core/store/appStore";
import { useIdentity } from "../../identity";
import { ChannelAccessDialog } from "./ChannelAccessDialog";

export function StoredChannelAccessDialog(props: { open: boolean; onClose: () => void; serverUrl: string; channelId: string }) {
  const channel = useAppStore((s) => s.cache[props.serverUrl]?.channels?.find((c) => String(c.id) === props.channelId));
  const { identity } = useIdentity();
  if (!props.open || !channel) return null;
  return <ChannelAccessDialog channel={channel} serverUrl={props.serverUrl} viewerKey={identity.publicKey} onClose={props.onClose} />;
}
