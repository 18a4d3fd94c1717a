// The main screen with what the other features put into it: the administration screens the
// chat opens, the member menu, the channel views, the app's dialogs and the call panel.
import { lazy } from "react";
import { IntegrationCards, MemberModerationMenu, ServerSidebarHeader } from "../admin";
import { MainScreen, ServerAdminViewsProvider, VoiceRowCallProvider, WatchCameraSlotProvider, type ServerAdminViews } from "../chat";
import { provideCallControls } from "../core/callControls";
import { UserInteractionProvider } from "../core/UserInteractionProvider";
import { CallPanelSlot, VoiceMenuVolume, voiceCallControls, voiceRowCall } from "../voice";
import { registerProfileCardControls } from "../admin/profileCardControls";
import { AppDialogs } from "./AppDialogs";
import { ChannelView } from "./ChannelViews";
import { lazyView } from "./lazyView";

// Loaded on first use, so the page's start does not wait for the card and what it shows.
const ProfileCard = lazy(() => import("../chat/settings/ProfileCard").then((module) => ({ default: module.ProfileCard })));

const ServerSettingsDialog = lazyView(() => import("../admin/serverSettings/ServerSettingsDialog").then((m) => m.ServerSettingsDialog));
// The call's cameras beside a watch party load with the watch party's view.
const WatchCameraTiles = lazyView(() => import("../voice/views/WatchCameraTiles").then((m) => m.WatchCameraTiles));
const StoredChannelAccessDialog = lazyView(() =>
  import("../admin/channelAccess/StoredChannelAccessDialog").then((m) => m.StoredChannelAccessDialog),
);

const SERVER_ADMIN_VIEWS: ServerAdminViews = {
  ServerHeader: ServerSidebarHeader,
  ServerSettingsDialog,
  ChannelAccessDialog: StoredChannelAccessDialog,
};

// The key bindings reach the call in progress.
provideCallControls(voiceCallControls);
// The profile card shows the member's role chips and, to those who may, Kick and Ban.
registerProfileCardControls();

export function MainView({ active }: { active: boolean }) {
  return (
    <UserInteractionProvider ProfileCard={ProfileCard} MemberMenu={MemberModerationMenu} VoiceMenuPart={VoiceMenuVolume}>
      <ServerAdminViewsProvider value={SERVER_ADMIN_VIEWS}>
        <VoiceRowCallProvider value={voiceRowCall}>
          <WatchCameraSlotProvider value={WatchCameraTiles}>
            <MainScreen active={active} ChannelView={ChannelView} callPanel={<CallPanelSlot />}>
              <AppDialogs />
              <IntegrationCards />
            </MainScreen>
          </WatchCameraSlotProvider>
        </VoiceRowCallProvider>
      </ServerAdminViewsProvider>
    </UserInteractionProvider>
  );
}
