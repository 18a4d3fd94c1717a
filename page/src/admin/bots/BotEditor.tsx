// Creating or changing a bot: its name, what it does with messages, the channels it may use
// and at what level, and its server-wide rights. Access that reads everything is confirmed first.
import { useRef, useState, type ReactNode } from "react";
import { Button, ErrorLine, ModalDialog, TextField } from "../../core/widgets";
import type { Channel } from "../../core/store/appStore";
import { toBotInfo, type BotInfo } from "../integrations";
import { BotPicture } from "../integrations/BotMarks";
import { SelectField } from "../events/SelectField";
import {
  BOT_ACCESS_LEVELS,
  checkBotForm,
  EARLIER_HISTORY_HELP,
  grantsToSend,
  READ_EVERYTHING_WARNING,
  readsEverything,
  reviewAccess,
  savedChoice,
  type AccessReview,
  type BotAccessLevel,
  type BotFormErrors,
  type ChannelChoice,
} from "./botRules";
import { botsApi, errorOf, isBotsDisabled, tokenOf } from "./botsApi";
import { shrinkBotPicture } from "./shrinkBotPicture";
import "../../core/widgets/looks.css";
import "./bots.css";

export interface BotEditorProps {
  serverUrl: string;
  bot: BotInfo | null;
  textChannels: readonly Channel[];
  mayGrantBroadcast: boolean;
  onClose: () => void;
  onSaved: (result: { bot: BotInfo; token: string | null }) => void;
}


function Check(props: { label: string; checked: boolean; disabled?: boolean; onChange: (checked: boolean) => void; help?: ReactNode }) {
  return (
    <div className="bot-check">
      <label className={props.disabled ? "bot-check-line bot-check-off" : "bot-check-line"}>
        <input type="checkbox" checked={props.checked} disabled={props.disabled} onChange={(e) => props.onChange(e.target.checked)} />
        {props.label}
      </label>
      {props.help && <div className="muted-text bot-check-help">{props.help}</div>}
    </div>
  );
}

function initialChoices(bot: BotInfo | null, channels: readonly Channel[]): Record<string, ChannelChoice> {
  const choices: Record<string, ChannelChoice> = {};
  for (const channel of channels) choices[String(channel.id)] = savedChoice(bot?.grants.find((g) => g.channelId === String(channel.id)));
  return choices;
}

export function BotEditor(props: BotEditorProps) {
  const { bot, textChannels } = props;
  const [name, setName] = useState(bot?.name ?? "");
  const [purpose, setPurpose] = useState(bot?.purpose ?? "");
  const [description, setDescription] = useState(bot?.description ?? "");
  const [externalAi, setExternalAi] = useState(bot?.sendsToExternalAi ?? false);
  const [seesMembers, setSeesMembers] = useState(bot?.canSeeMembers ?? false);
  const [broadcast, setBroadcast] = useState(bot?.canMentionBroadcast ?? false);
  const [choices, setChoices] = useState(() => initialChoices(bot, textChannels));
  // undefined: unchanged; null: removed; text: a new picture.
  const [avatar, setAvatar] = useState<string | null | undefined>(undefined);
  const [pictureError, setPictureError] = useState<string | null>(null);
  const [errors, setErrors] = useState<BotFormErrors>({});
  const [saveError, setSaveError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [review, setReview] = useState<AccessReview | null>(null);
  const [trusted, setTrusted] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);

  const saved = (id: string) => savedChoice(bot?.grants.find((g) => g.channelId === id));
  const channelIds = textChannels.map((c) => String(c.id));
  const nameOf = (id: string) => `#${textChannels.find((c) => String(c.id) === id)?.name ?? "unknown"}`;
  const names = (ids: string[]) => ids.map(nameOf).join(", ");
  const shownPicture = avatar === undefined ? (bot?.avatar ?? null) : avatar;
  const broadcastAllowed = props.mayGrantBroadcast || bot?.canMentionBroadcast === true;

  const choose = (id: string, level: BotAccessLevel) =>
    setChoices((all) => ({ ...all, [id]: { level, includeEarlierHistory: level === "none" ? false : all[id].includeEarlierHistory } }));

  async function pickPicture(file: File | undefined) {
    if (!file) return;
    setPictureError(null);
    try {
      setAvatar(await shrinkBotPicture(file));
    } catch {
      setPictureError("Could not read that image.");
    }
  }

  function submit() {
    const found = checkBotForm({ name, purpose, description });
    setErrors(found);
    setSaveError(null);
    if (Object.keys(found).length > 0) return;
    const next = reviewAccess(channelIds, saved, (id) => choices[id]);
    if (next.needsConfirmation) {
      setTrusted(false);
      setReview(next);
      return;
    }
    void save();
  }

  async function save() {
    setSaving(true);
    setSaveError(null);
    const fields: Record<string, unknown> = {
      name: name.trim(),
      description: description.trim(),
      purpose: purpose.trim(),
      sendsToExternalAi: externalAi,
      canSeeMembers: seesMembers,
      canMentionBroadcast: broadcast,
      grants: grantsToSend(choices, bot?.grants ?? []),
    };
    if (avatar !== undefined && (bot !== null || avatar !== null)) fields.avatar = avatar;
    const answer = bot ? await botsApi.edit(props.serverUrl, bot.id, fields) : await botsApi.create(props.serverUrl, fields);
    setSaving(false);
    if (!answer.ok) {
      setReview(null);
      if (isBotsDisabled(answer)) setSaveError("Bots are turned off on this server.");
      else if (answer.status === 403) setSaveError(errorOf(answer) ?? "You don't have permission to do that.");
      else setSaveError(errorOf(answer) ?? "Could not save that bot.");
      return;
    }
    const result = toBotInfo(answer.body);
    if (!result) {
      setReview(null);
      setSaveError("The server answered with something unexpected.");
      return;
    }
    props.onSaved({ bot: result, token: tokenOf(answer) });
    props.onClose();
  }

  const title = bot ? `Edit ${bot.name}` : "New bot";

  if (review) {
    const needsTrust = review.newlyHistory.length > 0;
    return (
      <ModalDialog open onClose={() => !saving && setReview(null)} title={`Let ${name.trim() || "this bot"} read everything?`} width={480}>
        {review.newlyReading.length > 0 && (
          <>
            <div>{`Will read everything in ${names(review.newlyReading)}, from now on.`}</div>
            <div className="warning-line">{READ_EVERYTHING_WARNING}</div>
          </>
        )}
        {review.newlyPosting.length > 0 && <div>{`It can also post, reply and react in ${names(review.newlyPosting)}.`}</div>}
        {needsTrust && (
          <>
            <div>{`Will also get the earlier history of ${names(review.newlyHistory)}.`}</div>
            <div className="warning-line">{EARLIER_HISTORY_HELP}</div>
            <Check label="I trust whoever runs this bot with those messages." checked={trusted} onChange={setTrusted} />
          </>
        )}
        <div className="muted-text">Everyone in the channel is told, in the channel itself, that the bot can read it.</div>
        <ErrorLine text={saveError} />
        <div className="button-row">
          <Button onClick={() => setReview(null)} disabled={saving}>
            Back
          </Button>
          <Button tone="danger" onClick={() => void save()} disabled={saving || (needsTrust && !trusted)}>
            {saving ? "Saving…" : "Give this access"}
          </Button>
        </div>
      </ModalDialog>
    );
  }

  return (
    <ModalDialog open onClose={() => !saving && props.onClose()} title={title} width={560}>
      <div data-testid="bot-editor" className="bot-editor">
        <div className="bot-editor-picture">
          <BotPicture avatar={shownPicture} />
          <Button onClick={() => chooser.current?.click()}>{shownPicture ? "Change picture" : "Choose picture"}</Button>
          {shownPicture && <Button onClick={() => setAvatar(null)}>Remove</Button>}
          <input
            ref={chooser}
            type="file"
            hidden
            accept="image/png,image/jpeg,image/webp,image/gif"
            onChange={(e) => {
              void pickPicture(e.target.files?.[0]);
              e.target.value = "";
            }}
          />
        </div>
        <div className="muted-text">Optional. Stored on this server as a small square image.</div>
        <ErrorLine text={pictureError} />

        <label className="bot-field">
          Name
          <TextField compact value={name} maxLength={32} placeholder="Scout" onChange={(e) => setName(e.target.value)} />
          <span className="muted-text">People mention it as @name. Letters, numbers and underscores.</span>
          <ErrorLine text={errors.name ?? null} />
        </label>
        <label className="bot-field">
          What does it do with messages?
          <textarea value={purpose} maxLength={280} rows={2} placeholder="Answers rule questions; keeps nothing." onChange={(e) => setPurpose(e.target.value)} className="text-field text-field-compact" />
          <span className="muted-text">Required. Every member sees this on the bot’s card.</span>
          <ErrorLine text={errors.purpose ?? null} />
        </label>
        <label className="bot-field">
          Description
          <TextField compact value={description} maxLength={280} placeholder="Optional" onChange={(e) => setDescription(e.target.value)} />
          <ErrorLine text={errors.description ?? null} />
        </label>
        <Check
          label="Sends chat to an external AI service"
          checked={externalAi}
          onChange={setExternalAi}
          help="Tick this if the bot passes message text to an outside AI service. Members see it on the bot’s card. Lumetta can’t check it, so it is a statement for whoever runs the bot to be held to."
        />

        <div className="section-title">Channels</div>
        <div className="muted-text">A bot can only see the channels you list here, and only from now on. The default, “Answers when mentioned”, is what an assistant needs.</div>
        {textChannels.length === 0 && <div className="muted-text">There are no text channels yet.</div>}
        {textChannels.map((channel) => {
          const id = String(channel.id);
          const choice = choices[id];
          const level = BOT_ACCESS_LEVELS.find((l) => l.id === choice.level)!;
          const alreadyHistory = saved(id).includeEarlierHistory;
          return (
            <div key={id} data-testid="bot-channel" className="bot-channel">
              <div className="bot-channel-line">
                <span className="bot-grow">{`#${channel.name}`}</span>
                <SelectField
                  label={`Access to #${channel.name}`}
                  value={choice.level}
                  minWidth={200}
                  onChange={(value) => choose(id, value as BotAccessLevel)}
                  options={BOT_ACCESS_LEVELS.map((l) => ({ value: l.id, label: l.label }))}
                />
              </div>
              <div className="muted-text">{level.help}</div>
              {readsEverything(choice.level) && <div className="warning-line">{READ_EVERYTHING_WARNING}</div>}
              {choice.level !== "none" &&
                (alreadyHistory ? (
                  <Check label="Already includes earlier history" checked disabled onChange={() => {}} />
                ) : (
                  <Check
                    label="Include earlier history"
                    checked={choice.includeEarlierHistory}
                    onChange={(checked) => setChoices((all) => ({ ...all, [id]: { ...all[id], includeEarlierHistory: checked } }))}
                    help={readsEverything(choice.level) ? EARLIER_HISTORY_HELP : undefined}
                  />
                ))}
            </div>
          );
        })}

        <div className="section-title">Server-wide</div>
        <Check
          label="Can see the member list"
          checked={seesMembers}
          onChange={setSeesMembers}
          help="Lets the bot list the server’s members by display name. It never sees anyone’s identity key."
        />
        <Check
          label="Can use @everyone and @role"
          checked={broadcast}
          disabled={!broadcastAllowed}
          onChange={setBroadcast}
          help={
            "Lets the bot use @everyone and @role, which can notify every member. Needs the Manage Server permission to turn on." +
            (broadcastAllowed ? "" : " You don’t hold it, so you can’t turn this on.")
          }
        />
      </div>
      <ErrorLine text={saveError} />
      <div className="button-row">
        <Button onClick={props.onClose} disabled={saving}>
          Cancel
        </Button>
        <Button tone="primary" onClick={submit} disabled={saving}>
          {saving ? "Saving…" : bot ? "Save changes" : "Create bot"}
        </Button>
      </div>
    </ModalDialog>
  );
}
