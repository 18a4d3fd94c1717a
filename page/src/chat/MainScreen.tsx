// The application once an identity is loaded: the server rail, the open server's sidebar or
// the direct messages, the channel's header and content, and the member pane or search. It
// keeps the loaded server's data current and turns keys and notifications into navigation.
import { lazy, Suspense, useEffect, type ComponentType, type ReactNode } from "react";
import { useAppStore, type Channel } from "../core/store/appStore";
import { OnceOpened, TopBar, ToastView } from "../core/widgets";
import { useIdentity, type ServerEntry } from "../identity";
import { ChannelHeader } from "./channels/ChannelHeader";
import { sameId } from "../core/channelRules";
import { useActivityHeartbeat } from "./events/useActivityHeartbeat";
import { useServerEvents } from "./events/useServerEvents";
import { MemberPane } from "./members/MemberPane";
import { useKeyActions } from "./navigation/useKeyActions";
import { useChannelSelection, useLoadedServer } from "./navigation/useLoadedServer";
import { useNavigationHistory } from "./navigation/useNavigationHistory";
import { usePendingOpen } from "./navigation/usePendingOpen";
import { useChatViewStore } from "./navigation/chatViewStore";
import { DirectMessageServices, DmHeader, DmListPane } from "./directMessages";
import { useUiStore } from "./settings/uiStore";
import { useReadState } from "./readState/useReadState";
import { OutboxFlusher } from "./send";
import { ServerRail } from "./servers/ServerRail";
import { ServerSidebar } from "./servers/ServerSidebar";
import { ServerUnreachableBanner } from "./servers/ServerUnreachableBanner";
import { useLeaveServer } from "./servers/useLeaveServer";
import { useServerLoader, useJoinedPermissions } from "./servers/useServerLoader";
import { useGlobalBannerSync, useJoinRequestPolling } from "./servers/useServerSideEffects";
import { useAppVersion } from "./settings";
import { InsecureConnectionWarning } from "./settings/InsecureConnectionWarning";
import { SidebarColumn } from "./SidebarColumn";
import { UpdateBanner } from "../core/update";
import { SidebarChatLayout } from "../core/layout";
import "./mainScreen.css";

// A conversation's view loads when the first direct-message conversation opens.
const DmConversationView = lazy(() => import("./directMessages/DmConversationView").then((m) => ({ default: m.DmConversationView })));
// The search and the bug report load when first opened.
const ServerSearchPanel = lazy(() => import("./search/ServerSearchPanel").then((m) => ({ default: m.ServerSearchPanel })));
const BugReportDialog = lazy(() => import("../core/bugReport/BugReportDialog").then((m) => ({ default: m.BugReportDialog })));

export interface ChannelViewProps {
  serverUrl: string;
  channel: Channel;
}

export interface MainScreenProps {
  active: boolean;
  // What the selected channel shows; its kind decides.
  ChannelView: ComponentType<ChannelViewProps>;
  // The call panel, above the user's own row at the foot of the sidebar while a call is chosen.
  callPanel?: ReactNode;
  // The dialogs and panels the page mounts above the main screen.
  children?: ReactNode;
}

export function MainScreen({ active, ChannelView, callPanel, children }: MainScreenProps) {
  const identityContext = useIdentity();
  const { identity, servers } = identityContext;
  const myKey = identity.publicKey;
  const { activeUrl, loadedUrl, joinedUrls } = useLoadedServer(servers);
  const selectedId = useChannelSelection(loadedUrl);
  const serverShown = activeUrl !== null && activeUrl === loadedUrl;
  const currentChannelId = serverShown ? selectedId : null;

  useServerLoader(loadedUrl, myKey);
  useJoinedPermissions(joinedUrls, myKey);
  useReadState(loadedUrl, currentChannelId, joinedUrls, myKey);
  useServerEvents(loadedUrl, { identity: identityContext, myKey, currentChannelId });
  useActivityHeartbeat(loadedUrl);
  useJoinRequestPolling(loadedUrl);
  useGlobalBannerSync(activeUrl, myKey);
  usePendingOpen(joinedUrls);
  useKeyActions(joinedUrls);
  const history = useNavigationHistory();

  const searchOpen = useChatViewStore((s) => s.searchOpen);
  const memberListOpen = useChatViewStore((s) => s.memberListOpen);
  useEffect(() => {
    useChatViewStore.getState().setSearchOpen(false);
  }, [activeUrl]);

  const channels = useAppStore((s) => (loadedUrl ? s.cache[loadedUrl]?.channels : undefined));
  const channel = serverShown ? (channels?.find((c) => sameId(c.id, selectedId)) ?? null) : null;
  const entry = serverShown ? servers.find((s) => s.url === activeUrl) : undefined;
  const ui = useUiStore();
  const appVersion = useAppVersion();
  const { leave, dialog: leaveDialog } = useLeaveServer();

  const openServer = (server: ServerEntry) => useAppStore.getState().setActiveServerUrl(server.url);
  const view = useChatViewStore.getState();

  return (
    <div data-testid="main-screen" data-active={active ? "true" : "false"} className="main-screen">
      <TopBar
        canGoBack={history.canGoBack}
        canGoForward={history.canGoForward}
        onGoBack={history.goBack}
        onGoForward={history.goForward}
        onOpenKeyConfig={ui.openKeyConfig}
        onOpenReportBug={ui.openReportBug}
      />
      <ToastView />
      <UpdateBanner />
      <InsecureConnectionWarning serverUrl={activeUrl} />
      {entry && <ServerUnreachableBanner serverUrl={entry.url} name={entry.name} />}
      <OutboxFlusher />
      <DirectMessageServices />
      <div className="main-screen-body">
        <ServerRail onOpenServer={openServer} />
        <SidebarChatLayout
          sidebar={
          <SidebarColumn callPanel={callPanel}>
            {entry ? (
              <ServerSidebar
                entry={entry}
                myKey={myKey}
                selectedId={selectedId}
                onSelect={(channelId) => view.selectChannel(entry.url, channelId)}
                onLeave={() => leave(entry)}
              />
            ) : (
              <DmListPane />
            )}
          </SidebarColumn>
          }
          chat={
          <main className="main-screen-centre">
            {entry ? (
              <>
                <ChannelHeader
                  serverUrl={entry.url}
                  channel={channel}
                  searchOpen={searchOpen}
                  memberListOpen={memberListOpen}
                  onToggleSearch={() => view.setSearchOpen(!useChatViewStore.getState().searchOpen)}
                  onToggleMembers={view.toggleMemberList}
                />
                <div className="main-screen-view">
                  {channel && <ChannelView serverUrl={entry.url} channel={channel} />}
                </div>
              </>
            ) : (
              <>
                <DmHeader />
                <Suspense fallback={null}>
                  <DmConversationView />
                </Suspense>
              </>
            )}
          </main>
          }
        />
        {entry &&
          (searchOpen ? (
            <Suspense fallback={null}>
              <ServerSearchPanel onClose={() => view.setSearchOpen(false)} />
            </Suspense>
          ) : (
            memberListOpen && <MemberPane serverUrl={entry.url} />
          ))}
      </div>
      {children}
      <OnceOpened open={ui.showReportBug}>
        <BugReportDialog showReportBug={ui.showReportBug} setShowReportBug={ui.setShowReportBug} identity={identity} appVersion={appVersion || undefined} />
      </OnceOpened>
      {leaveDialog}
    </div>
  );
}
