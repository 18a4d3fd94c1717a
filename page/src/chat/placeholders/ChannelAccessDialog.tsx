// Placeholder for the channel access dialog of the administration work, which replaces it.
import { ModalDialog } from "../../core/widgets";

export function ChannelAccessDialog(props: { open: boolean; onClose: () => void; serverUrl: string; channelId: string }) {
  return (
    <ModalDialog
      open={props.open}
      onClose={props.onClose}
      title="Edit Access"
      description="Who can see this channel, and who may post, react or only read, will be set here."
    />
  );
}
