// A text channel: its messages with the composer below them.
import { useAppStore, type Channel } from "../core/store/appStore";
import { useIntegrationsStore } from "../core/integrations/integrationsStore";
import { isServerReachable } from "../core/realtime";
import { showToast } from "../core/widgets";
import { Composer } from "./composer";
import { ChannelMessages, type PostingAreaProps } from "./messages/ChannelMessages";
import { showDesktopNotification } from "./notifications";
import { composerPickerProps } from "./pickers/composerPickers";
import { useChannelSend } from "./send";

function PostingArea(props: PostingAreaProps & { placeholder: string }) {
  const send = useChannelSend(props.serverUrl, props.channelId, () => props.controller.returnToPresent());
  const gifEnabled = useAppStore((s) => s.cache[props.serverUrl]?.gifEnabled === true);
  const replyToId = props.replyingTo?.id ?? null;
  // While the server cannot be reached its bar says why, and the message waits queued.
  const report = (failure: string | null) => {
    if (failure && isServerReachable(props.serverUrl)) showToast(failure);
  };
  return (
    <Composer
      {...composerPickerProps(props.serverUrl)}
      ref={props.composerRef}
      placeholder={props.placeholder}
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

export function TextChannelView({ serverUrl, channel }: { serverUrl: string; channel: Channel }) {
  const id = String(channel.id);
  return (
    <ChannelMessages
      key={`${serverUrl}::${id}`}
      serverUrl={serverUrl}
      channelId={id}
      renderComposer={(p) => <PostingArea {...p} placeholder={`Message #${channel.name}`} />}
      openBot={(botId) => useIntegrationsStore.getState().openBotCard(serverUrl, botId)}
      openWebhook={(webhookId) => useIntegrationsStore.getState().openWebhookCard(serverUrl, webhookId)}
      onMention={(title, body) => showDesktopNotification({ title, body, serverUrl })}
    />
  );
}
