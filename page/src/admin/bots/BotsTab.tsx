// The "Bots" settings tab: whether bots may connect at all, the bots with their access, and
// their tokens, shown once.
import { useCallback, useEffect, useState } from "react";
import { useHasPermission } from "../../core/permissions";
import type { Channel } from "../../core/store/appStore";
import { groupBotGrants, reloadIntegrations, toBotList, type BotInfo, type GrantLine } from "../integrations";
import { BotBadge, BotPicture } from "../integrations/BotMarks";
import { channelGroupsApi } from "../channelAccess/channelGroupsApi";
import { Button, ConfirmDialog, ErrorLine } from "../../core/widgets";
import { BotEditor } from "./BotEditor";
import { botsApi, errorOf, isBotsDisabled, tokenOf } from "./botsApi";
import { BotTokenPanel } from "./BotTokenPanel";
import "../../core/widgets/looks.css";
import "../admin.css";
import "./bots.css";

type Question = { kind: "off" } | { kind: "token"; bot: BotInfo } | { kind: "delete"; bot: BotInfo };


function grantSentence(prefix: string, lines: GrantLine[]) {
  return lines.length ? `${prefix} ${lines.map((l) => `#${l.name}`).join(", ")}` : null;
}

export function BotsTab({ serverUrl }: { serverUrl: string }) {
  const mayManageServer = useHasPermission(serverUrl, "manage_server");
  const [enabled, setEnabled] = useState<boolean | null>(null);
  const [bots, setBots] = useState<BotInfo[] | null>(null);
  const [forbidden, setForbidden] = useState(false);
  const [channels, setChannels] = useState<Channel[]>([]);
  const [editing, setEditing] = useState<{ bot: BotInfo | null } | null>(null);
  const [token, setToken] = useState<{ botName: string; token: string; channelId: string | null } | null>(null);
  const [question, setQuestion] = useState<Question | null>(null);
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  const [switching, setSwitching] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const loadBots = useCallback(async () => {
    const answer = await botsApi.list(serverUrl);
    if (answer.ok) {
      setForbidden(false);
      return setBots(toBotList(answer.body));
    }
    setBots([]);
    setForbidden(answer.status === 403 && !isBotsDisabled(answer));
  }, [serverUrl]);

  useEffect(() => {
    let live = true;
    void botsApi.settings(serverUrl).then((answer) => {
      if (!live) return;
      const on = answer.ok && (answer.body as { botsEnabled?: unknown } | null)?.botsEnabled === true;
      setEnabled(on);
      if (on) void loadBots();
      else setBots([]);
    });
    void channelGroupsApi.channels(serverUrl).then((list) => live && setChannels(list.filter((c) => c.type === "text")));
    return () => {
      live = false;
    };
  }, [serverUrl, loadBots]);

  const afterChange = async () => {
    await loadBots();
    void reloadIntegrations(serverUrl);
  };

  async function switchBots(on: boolean) {
    setSwitching(true);
    setError(null);
    const answer = await botsApi.setBotsEnabled(serverUrl, on);
    setSwitching(false);
    setQuestion(null);
    if (!answer.ok || errorOf(answer)) return setError(errorOf(answer) ?? "Could not change that.");
    setEnabled(on);
    if (on) await loadBots();
    else setBots([]);
    void reloadIntegrations(serverUrl);
  }

  async function forBot(bot: BotInfo, work: () => Promise<void>) {
    setBusy((s) => new Set(s).add(bot.id));
    setError(null);
    await work();
    setBusy((s) => {
      const next = new Set(s);
      next.delete(bot.id);
      return next;
    });
  }

  const toggle = (bot: BotInfo) =>
    forBot(bot, async () => {
      const answer = await botsApi.edit(serverUrl, bot.id, { enabled: !bot.enabled });
      if (!answer.ok) return setError(errorOf(answer) ?? "Could not change that bot.");
      await afterChange();
    });

  const regenerate = (bot: BotInfo) =>
    forBot(bot, async () => {
      const answer = await botsApi.newToken(serverUrl, bot.id);
      setQuestion(null);
      const fresh = tokenOf(answer);
      if (!answer.ok || !fresh) return setError(errorOf(answer) ?? "Could not generate a new token.");
      setToken({ botName: bot.name, token: fresh, channelId: bot.grants[0]?.channelId ?? null });
      await afterChange();
    });

  const remove = (bot: BotInfo) =>
    forBot(bot, async () => {
      const answer = await botsApi.remove(serverUrl, bot.id);
      setQuestion(null);
      if (!answer.ok) return setError(errorOf(answer) ?? "Could not delete that bot.");
      setToken((shown) => (shown?.botName === bot.name ? null : shown));
      await afterChange();
    });

  const channelName = (id: string) => channels.find((c) => String(c.id) === id)?.name;

  return (
    <div data-testid="bots-tab" className="admin-tab">
      <h2 className="admin-title">Bots</h2>
      <div className="muted-text">
        Programs that read and post in channels you choose — a helper that answers questions, a feed, a logger. A bot has its own name, a BOT badge, and a token; it is not a member and cannot be messaged.
      </div>
      <div className="box bot-box bot-trust">
        <div className="bot-trust-title">Only add bots you trust</div>
        <div>
          A bot that can read a channel can keep everything said in it. Nothing Lumetta or this server does can stop whoever runs the bot from storing those messages or sending them somewhere else — for example to an AI service.
        </div>
        <div>Deleting a message does not take it back from a bot that has already read it.</div>
        <div>Bots that only answer when mentioned see just the messages aimed at them. “Reads everything” is the step that needs trust.</div>
      </div>

      {enabled === false && (
        <div className="box bot-box">
          <div className="bot-box-title">Bots are off on this server</div>
          <div className="muted-text">
            Nothing can connect as a bot until bots are allowed. Turning them on doesn’t add any — every bot, and every channel it can see, is still your choice.
          </div>
          {mayManageServer ? (
            <div>
              <Button tone="primary" disabled={switching} onClick={() => void switchBots(true)}>
                Allow bots on this server
              </Button>
            </div>
          ) : (
            <div className="muted-text">Someone with the Server Settings permission has to allow them first.</div>
          )}
        </div>
      )}
      {enabled === true && (
        <div className="bot-allowed">
          <span className="bot-grow">Bots are allowed on this server.</span>
          {mayManageServer && (
            <Button disabled={switching} onClick={() => setQuestion({ kind: "off" })}>
              Turn bots off
            </Button>
          )}
        </div>
      )}
      <ErrorLine text={error} />

      {forbidden ? (
        <div className="muted-text">You need the Manage Bots permission to see this.</div>
      ) : (
        <>
          {token && (
            <BotTokenPanel serverUrl={serverUrl} botName={token.botName} token={token.token} channelId={token.channelId} onDone={() => setToken(null)} />
          )}
          <div>
            <Button tone="primary" onClick={() => setEditing({ bot: null })}>
              New bot
            </Button>
          </div>
          <div className="section-title">Existing bots</div>
          {bots === null ? (
            <div role="status" aria-label="Loading" className="muted-text">
              Loading…
            </div>
          ) : bots.length === 0 ? (
            <div className="muted-text">No bots yet.</div>
          ) : (
            bots.map((bot) => {
              const lines = groupBotGrants(bot.grants, channelName);
              const sentences = [
                grantSentence("Answers when mentioned in", lines.repliesIn),
                grantSentence("Reads everything in", lines.readsIn),
                grantSentence("Reads everything and posts in", lines.readsAndPostsIn),
              ].filter((s): s is string => s !== null);
              const held = busy.has(bot.id);
              return (
                <div key={bot.id} data-testid="bot-row" className="list-row bot-row">
                  <BotPicture avatar={bot.avatar} size={36} />
                  <div className="bot-row-text">
                    <div className="bot-row-name">
                      {bot.name}
                      <BotBadge />
                      {!bot.enabled && <BotBadge text="DISABLED" />}
                    </div>
                    <div>{bot.purpose}</div>
                    {sentences.length ? sentences.map((s) => <div key={s}>{s}</div>) : <div className="muted-text">No channel access.</div>}
                    <div className="muted-text">{`${bot.sendsToExternalAi ? "Sends chat to an external AI service · " : ""}created by ${bot.createdByName || "someone"}`}</div>
                  </div>
                  <div className="bot-row-actions">
                    <Button disabled={held} onClick={() => setEditing({ bot })}>
                      Edit
                    </Button>
                    <Button disabled={held} onClick={() => void toggle(bot)}>
                      {bot.enabled ? "Disable" : "Enable"}
                    </Button>
                    <Button disabled={held} onClick={() => setQuestion({ kind: "token", bot })}>
                      New token
                    </Button>
                    <Button tone="danger" disabled={held} onClick={() => setQuestion({ kind: "delete", bot })}>
                      Delete
                    </Button>
                  </div>
                </div>
              );
            })
          )}
        </>
      )}

      {editing && (
        <BotEditor
          serverUrl={serverUrl}
          bot={editing.bot}
          textChannels={channels}
          mayGrantBroadcast={mayManageServer}
          onClose={() => setEditing(null)}
          onSaved={({ bot, token: fresh }) => {
            if (fresh) setToken({ botName: bot.name, token: fresh, channelId: bot.grants[0]?.channelId ?? null });
            void afterChange();
          }}
        />
      )}

      <ConfirmDialog
        open={question?.kind === "off"}
        title="Turn bots off?"
        text="Every bot is disconnected at once and its token stops working. Your bots and their settings are kept, so turning bots back on restores them."
        confirmLabel="Turn bots off"
        busy={switching}
        onConfirm={() => void switchBots(false)}
        onCancel={() => setQuestion(null)}
      />
      <ConfirmDialog
        open={question?.kind === "token"}
        title={question?.kind === "token" ? `Generate a new token for ${question.bot.name}?` : ""}
        text="The current token stops working immediately and the bot is disconnected. Whatever runs it will need the new one."
        confirmLabel="Generate token"
        busy={question?.kind === "token" && busy.has(question.bot.id)}
        onConfirm={() => question?.kind === "token" && void regenerate(question.bot)}
        onCancel={() => setQuestion(null)}
      />
      <ConfirmDialog
        open={question?.kind === "delete"}
        title={question?.kind === "delete" ? `Delete ${question.bot.name}?` : ""}
        text="Its token stops working and it loses all access. Messages it already posted stay in the channels. Anything it has already read stays with whoever ran it."
        confirmLabel="Delete Bot"
        busy={question?.kind === "delete" && busy.has(question.bot.id)}
        onConfirm={() => question?.kind === "delete" && void remove(question.bot)}
        onCancel={() => setQuestion(null)}
      />
    </div>
  );
}
