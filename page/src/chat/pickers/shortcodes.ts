// The shortcode table: shortcode → emoji. Built on first use from the base entries and the
// aliases; every standard emoji's normalised name joins once the data set has loaded, which
// the first lookup starts (the data set is no part of the page's start).
import { useSyncExternalStore } from "react";
import type { EmojiEntry } from "./emojiSet";

// Shortcode and emoji, alternating, in table order.
const BASE = `grinning 😀 smiley 😃 smile 😄 grin 😁 sweat_smile 😅 laughing 😆 wink 😉 blush 😊 yum 😋 sunglasses 😎
heart_eyes 😍 smiling_face_with_hearts 🥰 kissing_heart 😘 kissing 😗 kissing_smiling_eyes 😙
kissing_closed_eyes 😚 slightly_smiling_face 🙂 hugs 🤗 star_struck 🤩 thinking 🤔 raised_eyebrow 🤨
neutral_face 😐 expressionless 😑 no_mouth 😶 rolling_eyes 🙄 smirk 😏 persevere 😣
disappointed_relieved 😥 open_mouth 😮 zipper_mouth 🤐 hushed 😯 sleepy 😪 tired 😫 sleeping 😴
relieved 😌 stuck_out_tongue 😛 stuck_out_tongue_winking_eye 😜 stuck_out_tongue_closed_eyes 😝
joy 😂 rofl 🤣 sob 😭 cry 😢 worried 😟 frowning 😦 anguished 😧 fearful 😨 cold_sweat 😰 scream 😱
astonished 😲 flushed 😳 dizzy_face 😵 rage 😡 angry 😠 pout 😡 unamused 😒 disappointed 😞 confounded 😖
weary 😩 triumph 😤 grimacing 😬 shushing 🤫 lying_face 🤥 nerd_face 🤓 monocle 🧐 exploding_head 🤯
hot_face 🥵 cold_face 🥶 partying_face 🥳 woozy_face 🥴 pleading_face 🥺 sweat 😓 pensive 😔 confused 😕
upside_down_face 🙃 skull 💀 skull_crossbones ☠️ ghost 👻 alien 👽 space_invader 👾 robot 🤖 poop 💩
see_no_evil 🙈 hear_no_evil 🙉 speak_no_evil 🙊 wave 👋 raised_back_of_hand 🤚 raised_hand ✋
vulcan_salute 🖖 ok_hand 👌 pinching_hand 🤏 v ✌️ crossed_fingers 🤞 call_me_hand 🤙 point_left 👈
point_right 👉 point_up ☝️ point_up_2 👆 point_down 👇 thumbsup 👍 thumbsdown 👎 clap 👏
raised_hands 🙌 open_hands 👐 pray 🙏 handshake 🤝 fist ✊ punch 👊 left_facing_fist 🤛
right_facing_fist 🤜 muscle 💪 mechanical_arm 🦾 heart_hands 🫶 writing_hand ✍️ nail_care 💅 heart ❤️
orange_heart 🧡 yellow_heart 💛 green_heart 💚 blue_heart 💙 purple_heart 💜 black_heart 🖤
white_heart 🤍 brown_heart 🤎 broken_heart 💔 heavy_heart_exclamation ❣️ two_hearts 💕
revolving_hearts 💞 heartbeat 💓 heartpulse 💗 sparkling_heart 💖 cupid 💘 gift_heart 💝
heart_decoration 💟 dog 🐶 cat 🐱 mouse 🐭 hamster 🐹 rabbit 🐰 fox 🦊 bear 🐻 panda 🐼 koala 🐨 tiger 🐯
lion 🦁 cow 🐮 pig 🐷 frog 🐸 monkey_face 🐵 chicken 🐔 unicorn 🦄 horse 🐴 wolf 🐺 penguin 🐧 bird 🐦
owl 🦉 eagle 🦅 duck 🦆 bat 🦇 dragon 🐉 snake 🐍 turtle 🐢 shark 🦈 dolphin 🐬 whale 🐳 fish 🐟 octopus 🐙
crab 🦀 lobster 🦞 bee 🐝 butterfly 🦋 snail 🐌 ant 🐜 spider 🕷️ scorpion 🦂 pizza 🍕 hamburger 🍔
hotdog 🌭 sandwich 🥪 taco 🌮 burrito 🌯 fries 🍟 popcorn 🍿 sushi 🍣 ramen 🍜 spaghetti 🍝 bread 🍞
birthday 🎂 cake 🍰 cupcake 🧁 cookie 🍪 chocolate 🍫 candy 🍬 lollipop 🍭 coffee ☕ tea 🍵 beer 🍺
beers 🍻 wine 🍷 cocktail 🍸 tropical_drink 🍹 champagne 🍾 apple 🍎 green_apple 🍏 strawberry 🍓
grapes 🍇 watermelon 🍉 lemon 🍋 banana 🍌 pineapple 🍍 mango 🥭 peach 🍑 cherries 🍒 video_game 🎮
joystick 🕹️ dart 🎯 trophy 🏆 first_place 🥇 second_place 🥈 third_place 🥉 medal 🎖️ game_die 🎲
chess_pawn ♟️ slot_machine 🎰 soccer ⚽ basketball 🏀 football 🏈 baseball ⚾ tennis 🎾 volleyball 🏐
golf ⛳ bowling 🎳 ping_pong 🏓 badminton 🏸 swim 🏊 run 🏃 weights 🏋️ sun ☀️ moon 🌙 crescent_moon 🌙
full_moon 🌕 cloud ☁️ rain 🌧️ lightning ⚡ zap ⚡ snowflake ❄️ umbrella ☂️ rainbow 🌈 earth 🌍
ocean 🌊 wave_water 🌊 volcano 🌋 mountain ⛰️ tree 🌳 cactus 🌵 palm_tree 🌴 flower 🌸 rose 🌹 tulip 🌷
sunflower 🌻 mushroom 🍄 leaves 🍃 fire_alt 🔥 fire 🔥 star ⭐ star2 🌟 sparkles ✨ dizzy 💫 tada 🎉
confetti 🎊 balloon 🎈 gift 🎁 bell 🔔 no_bell 🔕 bulb 💡 flashlight 🔦 candle 🕯️ key 🔑 old_key 🗝️
lock 🔒 unlock 🔓 gem 💎 moneybag 💰 dollar 💵 chart 📈 chart_decreasing 📉 iphone 📱 computer 💻
desktop 🖥️ keyboard ⌨️ computer_mouse 🖱️ printer 🖨️ email 📧 inbox_tray 📥 outbox_tray 📤 package 📦
calendar 📅 notebook 📓 pencil ✏️ memo 📝 paperclip 📎 scissors ✂️ wrench 🔧 hammer 🔨 axe 🪓 knife 🔪
dagger 🗡️ crossed_swords ⚔️ shield 🛡️ gun 🔫 bomb 💣 boom 💥 explosion 💥 check ✅ white_check_mark ✅
x ❌ negative_squared_cross_mark ❌ warning ⚠️ no_entry ⛔ prohibited 🚫 question ❓ exclamation ❗
hundred 💯 infinity ♾️ recycle ♻️ arrows_counterclockwise 🔄 arrow_right ➡️ arrow_left ⬅️
arrow_up ⬆️ arrow_down ⬇️ rewind ⏪ fast_forward ⏩ play ▶️ pause ⏸️ stop_button ⏹️ new 🆕 ok 🆗
cool_btn 🆒 sos 🆘 free 🆓 notes 🎵 musical_note 🎶 microphone 🎤 headphones 🎧 guitar 🎸 piano 🎹 drum 🥁
violin 🎻 car 🚗 taxi 🚕 bus 🚌 bike 🚲 airplane ✈️ rocket 🚀 ufo 🛸 boat ⛵ ship 🚢 house 🏠 building 🏢
school 🏫 hospital 🏥 bank 🏦 hotel 🏨 eyes 👀 eye 👁️ ear 👂 nose 👃 lips 👄 tongue 👅 brain 🧠 bone 🦴
tooth 🦷 hand 🖐️ leg 🦵 foot 🦶 baby 👶 boy 👦 girl 👧 man 👨 woman 👩 crown 👑 hat 🎩 sunglasses_obj 🕶️
briefcase 💼 backpack 🎒 purse 👛 handbag 👜 shopping 🛍️ pill 💊 syringe 💉 bandage 🩹 stethoscope 🩺
microscope 🔬 telescope 🔭 magnet 🧲 test_tube 🧪 dna 🧬 clock 🕐 hourglass ⌛ hourglass_flowing ⏳
alarm_clock ⏰ stopwatch ⏱️ timer ⏲️`;

// Alias → a base shortcode (taking its emoji) or an emoji directly.
const ALIASES: readonly (readonly [string, string])[] = [
  ["laugh", "joy"],
  ["lol", "joy"],
  ["haha", "joy"],
  ["lmao", "rofl"],
  ["love", "heart"],
  ["red_heart", "heart"],
  ["flame", "fire"],
  ["awesome", "star2"],
  ["game", "video_game"],
  ["controller", "video_game"],
  ["happy", "smile"],
  ["sad", "cry"],
  ["clapping", "clap"],
  ["thanks", "pray"],
  ["cool", "sunglasses"],
  ["thinking_face", "thinking"],
  ["hugging_face", "hugs"],
  ["lying", "lying_face"],
  ["hot", "hot_face"],
  ["cold", "cold_face"],
  ["party", "partying_face"],
  ["pleading", "pleading_face"],
  ["nerd", "nerd_face"],
  ["monocle_face", "monocle"],
  ["shock", "exploding_head"],
  ["mindblown", "exploding_head"],
  ["facepalm", "🤦"],
  ["shrug", "🤷"],
];

/** A name as a shortcode: decomposed, marks removed, lower case, other runs turned into "_". */
export function shortcodeOfName(name: string): string {
  return name
    .normalize("NFD")
    .replace(/\p{M}/gu, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "_")
    .replace(/^_+|_+$/g, "");
}

let table: Map<string, string> | null = null;
let named = false;
let loading: Promise<void> | null = null;
const listeners = new Set<() => void>();

function baseTable(): Map<string, string> {
  if (table) return table;
  const built = new Map<string, string>();
  const parts = BASE.split(/\s+/);
  for (let i = 0; i + 1 < parts.length; i += 2) built.set(parts[i]!, parts[i + 1]!);
  for (const [alias, target] of ALIASES) built.set(alias, built.get(target) ?? target);
  table = built;
  return table;
}

/** Adds the data set's names (after the base entries and aliases, which win). */
export function addShortcodeNames(entries: readonly EmojiEntry[]): void {
  if (named) return;
  const built = baseTable();
  for (const entry of entries) {
    const code = shortcodeOfName(entry.name);
    if (code && !built.has(code)) built.set(code, entry.emoji);
  }
  named = true;
  listeners.forEach((listener) => listener());
}

/** Loads the data set's names into the table. */
export function loadShortcodeNames(): Promise<void> {
  loading ??= import("./emojiSet").then((set) => addShortcodeNames(set.emojiEntries()));
  return loading;
}

export function shortcodeTable(): ReadonlyMap<string, string> {
  if (!named) void loadShortcodeNames();
  return baseTable();
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};

/** Renders again once the data set's names are in the table. */
export const useShortcodeNames = (): boolean => useSyncExternalStore(subscribe, () => named);

export function lookupShortcode(name: string): string | undefined {
  const key = name.toLowerCase().replace(/[^a-z0-9_]/g, "_");
  return shortcodeTable().get(key);
}

export const withoutVariation = (emoji: string) => emoji.replace(/\uFE0F/g, "");

/** Shortcodes per emoji (compared without U+FE0F), for the grid's search words. */
export function shortcodesByEmoji(): ReadonlyMap<string, string[]> {
  const byEmoji = new Map<string, string[]>();
  for (const [code, emoji] of shortcodeTable()) {
    const key = withoutVariation(emoji);
    const list = byEmoji.get(key);
    if (list) list.push(code);
    else byEmoji.set(key, [code]);
  }
  return byEmoji;
}

export interface ShortcodeSuggestion {
  shortcode: string;
  emoji: string;
}

export const MAX_SHORTCODE_SUGGESTIONS = 20;

/** For ":" completion: shortcodes starting with the query, then containing it; one per emoji. */
export function shortcodeSuggestions(query: string, limit = MAX_SHORTCODE_SUGGESTIONS): ShortcodeSuggestion[] {
  const q = query.toLowerCase();
  const entries = [...shortcodeTable()];
  const ordered = [...entries.filter(([code]) => code.startsWith(q)), ...entries.filter(([code]) => !code.startsWith(q) && code.includes(q))];
  const seen = new Set<string>();
  const out: ShortcodeSuggestion[] = [];
  for (const [shortcode, emoji] of ordered) {
    if (out.length >= limit) break;
    const bare = withoutVariation(emoji);
    if (seen.has(bare)) continue;
    seen.add(bare);
    out.push({ shortcode, emoji });
  }
  return out;
}
