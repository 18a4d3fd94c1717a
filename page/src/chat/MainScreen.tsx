// The application once an identity is loaded: the server rail, the open server's sidebar or
// the direct messages, the channel's header and content, and the member pane or search. It
// keeps the loaded server's data current and turns keys and notifications into navigation.
import { useEffect } from "react";
import { BugReportDialog } from "../core/bugReport";
import { useAppStore, type Channel } from "../core/store/appStore";
import { TopBar, ToastView, showToast } from "../core/widgets";
import { useIdentity, type ServerEntry } from "../identity";
import { ChannelHeader } from "./channels/ChannelHeader";
import { sameId } from "./channels/channelRules";
import { Composer } from "./composer";
import { useActivityHeartbeat } from "./events/useActivityHeartbeat";
import { useServerEvents } from "./events/useServerEvents";
import { MemberPane } from "./members/MemberPane";
import { ChannelMessages, type PostingAreaProps } from "./messages/ChannelMessages";
import { useKeyActions } from "./navigation/useKeyActions";
import { useChannelSelection, useLoadedServer } from "./navigation/useLoadedServer";
import { useNavigationHistory } from "./navigation/useNavigationHistory";
import { usePendingOpen } from "./navigation/usePendingOpen";
import { useChatViewStore } from "./navigation/viewStore";
import { AppDialogs } from "./placeholders/AppDialogs";
import { CanvasView, EmbedView, SearchPanel, VoiceChannelView } from "./placeholders/ChannelViews";
import { DirectMessageServices, DmConversationView, DmHeader, DmListPane } from "./placeholders/DirectMessages";
import { useUiStore } from "./placeholders/uiStore";
import { showDesktopNotification } from "./notifications";
import { useReadState } from "./readState/useReadState";
import { OutboxFlusher, useChannelSend } from "./send";
import { ServerRail } from "./servers/ServerRail";
import { ServerSidebar } from "./servers/ServerSidebar";
import { useLeaveServer } from "./servers/useLeaveServer";
import { useServerLoader, useJoinedPermissions } from "./servers/useServerLoader";
import { useGlobalBannerSync, useJoinRequestPolling } from "./servers/useServerSideEffects";
import { VoiceConnectedPanel } from "../voice/views/VoiceConnectedPanel";
import { IntegrationCards } from "../admin/integrations/IntegrationCards";
import { composerPickerProps } from "./pickers/composerPickers";
import { InsecureConnectionWarning } from "./settings/InsecureConnectionWarning";
import { useIntegrationsStore } from "../admin/integrations/integrationsStore";

const NO_PARTICIPANTS: string[] = [];

function PostingArea(props: PostingAreaProps) {
  const send = useChannelSend(props.serverUrl, props.channelId, () => props.controller.returnToPresent());
  const gifEnabled = useAppStore((s) => s.cache[props.serverUrl]?.gifEnabled === true);
  const replyToId = props.replyingTo?.id ?? null;
  const report = (failure: string | null) => {
    if (failure) showToast(failure);
  };
  return (
    <Composer
      {...composerPickerProps(props.serverUrl)}
      ref={props.composerRef}
      serverUrl={props.serverUrl}
      channelId={props.channelId}
      members={props.mentionableMembers}
      bots={props.bots}
      gifEnabled={gifEnabled}
      messages={props.messages}
      replyTo={props.replyingTo}
      onCancelReply={props.onCancelReply}
      onRequestEdit={props.onRequestEdit}
      onSend={(text, attachments) => {
        props.onCancelReply();
        void send.sendMessage(text, replyToId, attachments).then(report);
      }}
      onSendGif={(gif) => {
        props.onCancelReply();
        void send.sendGif(gif, replyToId).then(report);
      }}
    />
  );
}

function ChannelContent({ serverUrl, channel }: { serverUrl: string; channel: Channel }) {
  const id = String(channel.id);
  const participants = useAppStore((s) => s.cache[serverUrl]?.voiceParticipants?.[id] ?? NO_PARTICIPANTS);
  switch (channel.type) {
    case "text":
      return (
        <ChannelMessages
          key={`${serverUrl}::${id}`}
          serverUrl={serverUrl}
          channelId={id}
          renderComposer={(p) => <PostingArea {...p} />}
          openBot={(botId) => useIntegrationsStore.getState().openBotCard(serverUrl, botId)}
          openWebhook={(webhookId) => useIntegrationsStore.getState().openWebhookCard(serverUrl, webhookId)}
          onMention={(title, body) => showDesktopNotification({ title, body, serverUrl })}
        />
      );
    case "canvas":
      return <CanvasView channelName={channel.name} />;
    case "embed":
    case "watch":
      return <EmbedView channelName={channel.name} kind={channel.type} />;
    default:
      return <VoiceChannelView channelName={channel.name} participantCount={participants.length} />;
  }
}

export function MainScreen({ active }: { active: boolean }) {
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
  const { leave, dialog: leaveDialog } = useLeaveServer();

  const openServer = (server: ServerEntry) => useAppStore.getState().setActiveServerUrl(server.url);
  const view = useChatViewStore.getState();

  return (
    <div data-testid="main-screen" data-active={active ? "true" : "false"} style={{ flex: 1, minHeight: 0, display: "flex", flexDirection: "column" }}>
      <TopBar
        canGoBack={history.canGoBack}
        canGoForward={history.canGoForward}
        onGoBack={history.goBack}
        onGoForward={history.goForward}
        onOpenKeyConfig={ui.openKeyConfig}
        onOpenReportBug={ui.openReportBug}
      />
      <ToastView />
      <InsecureConnectionWarning serverUrl={activeUrl} />
      <OutboxFlusher />
      <DirectMessageServices />
      <div style={{ flex: 1, minHeight: 0, display: "flex" }}>
        <ServerRail onOpenServer={openServer} />
        {entry ? (
          <ServerSidebar
            entry={entry}
            myKey={myKey}
            selectedId={selectedId}
            onSelect={(channelId) => view.selectChannel(entry.url, channelId)}
            onLeave={() => void leave(entry)}
          />
        ) : (
          <DmListPane />
        )}
        <main style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", background: "var(--background, #0a0a0a)" }}>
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
              <div style={{ flex: 1, minHeight: 0, display: "flex", flexDirection: "column" }}>
                {channel && <ChannelContent serverUrl={entry.url} channel={channel} />}
              </div>
            </>
          ) : (
            <>
              <DmHeader />
              <DmConversationView />
            </>
          )}
        </main>
        {entry && (searchOpen ? <SearchPanel onClose={() => view.setSearchOpen(false)} /> : memberListOpen && <MemberPane serverUrl={entry.url} />)}
      </div>
      <AppDialogs />
      <IntegrationCards />
      <VoiceConnectedPanel />
      <BugReportDialog showReportBug={ui.showReportBug} setShowReportBug={ui.setShowReportBug} identity={identity} />
      {leaveDialog}
    </div>
  );
}
