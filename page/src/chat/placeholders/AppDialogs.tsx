// Placeholders for the settings work's dialogs: settings and keyboard shortcuts open from the
// top bar; the channel creation dialog opens from the channel list.
import { ModalDialog } from "../../core/widgets";
import { CHANNEL_KIND_LABELS } from "../channels/channelRules";
import { useUiStore } from "./uiStore";

export function AppDialogs() {
  const ui = useUiStore();
  return (
    <>
      <ModalDialog
        open={ui.showSettings}
        onClose={() => ui.setShowSettings(false)}
        title="Settings"
        description="Account, devices, notifications, appearance, extensions and general settings will be here."
      />
      <ModalDialog
        open={ui.showKeyConfig}
        onClose={() => ui.setShowKeyConfig(false)}
        title="Keyboard Shortcuts"
        description="Changing the key bindings will be possible here."
      />
      <ModalDialog
        open={ui.showCreateChannel}
        onClose={() => ui.setShowCreateChannel(false)}
        title={`Create ${CHANNEL_KIND_LABELS[ui.createChannelType]} Channel`}
        description="Naming the new channel and choosing who can see it will be done here."
      />
    </>
  );
}
