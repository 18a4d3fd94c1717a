// The profile editor: picture, user name, and the banners for the active server.
import { useRef, useState, type ChangeEvent } from "react";
import { useAppStore } from "../../core/store/appStore";
import { useIdentity } from "../../identity";
import { AvatarImage, defaultAvatarFor } from "./avatar";
import { BannerEditor } from "./BannerEditor";
import { squareAvatar } from "../../core/media/pictures";
import { Sheet } from "../../core/widgets/Sheet";
import { useUiStore } from "./uiStore";
import { Button, TextField } from "../../core/widgets";
import "./settings.css";

export function EditProfileDialog() {
  const { identity, servers, changeProfile } = useIdentity();
  const open = useUiStore((s) => s.showEditUsername);
  const input = useUiStore((s) => s.usernameInput);
  const activeUrl = useAppStore((s) => s.activeServerUrl);
  const serverPicture = useAppStore((s) =>
    activeUrl ? s.members[activeUrl]?.find((m) => m.publicKey === identity.publicKey)?.avatarUrl : undefined,
  );
  const [chosen, setChosen] = useState<string | null>(null);
  const [framingBanner, setFramingBanner] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const activeServer = servers.find((s) => s.url === activeUrl) ?? null;

  const close = () => {
    setChosen(null);
    useUiStore.getState().setShowEditUsername(false);
  };
  const save = () => {
    const name = input.trim();
    if (!name) return;
    changeProfile(name, chosen ?? undefined);
    close();
  };
  const onFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.currentTarget.files?.[0];
    event.currentTarget.value = "";
    if (file) setChosen(await squareAvatar(file));
  };

  return (
    <Sheet open={open} title="Edit Profile" onDismiss={close} dragDisabled={framingBanner}>
      <div className="profile-editor-head">
        <AvatarImage src={chosen ?? identity.pfp ?? serverPicture} fallback={defaultAvatarFor(identity.publicKey)} size={72} alt="Profile picture" />
        <Button bold tone="neutral" onClick={() => fileInput.current?.click()}>Change Photo</Button>
        <input ref={fileInput} type="file" accept="image/*" hidden data-testid="photo-file" onChange={(e) => void onFile(e)} />
      </div>
      <div className="settings-row">
        <TextField
          look="plain"
          aria-label="Username"
          placeholder="New username..."
          autoFocus
          value={input}
          onChange={(event) => useUiStore.getState().setUsernameInput(event.currentTarget.value)}
          onEnter={save}
          className="profile-editor-name"
        />
        <Button bold tone="primary" disabled={!input.trim()} onClick={save}>
          Save
        </Button>
      </div>
      <BannerEditor myKey={identity.publicKey} servers={servers} activeServer={activeServer} onFramingChange={setFramingBanner} />
    </Sheet>
  );
}
