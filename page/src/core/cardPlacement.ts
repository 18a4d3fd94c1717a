// Where the profile card opens beside its anchor.

export interface AnchorRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const CARD_WIDTH = 280;
export const CARD_GAP = 8;
export const UNMEASURED_HEIGHT = 380;

export function cardPosition(anchor: AnchorRect, cardHeight: number | null, windowWidth: number, windowHeight: number) {
  const fitsRight = anchor.right + CARD_GAP + CARD_WIDTH <= windowWidth;
  let left = fitsRight ? anchor.right + CARD_GAP : anchor.left - CARD_GAP - CARD_WIDTH;
  left = Math.max(CARD_GAP, Math.min(left, windowWidth - CARD_WIDTH - CARD_GAP));
  const height = cardHeight ?? UNMEASURED_HEIGHT;
  const top = Math.max(CARD_GAP, Math.min(anchor.top, windowHeight - CARD_GAP - height));
  return { left, top };
}

/** The join date as year, long month name and day. */
export function memberSince(joinedAt: string | undefined, locale?: string): string | null {
  if (!joinedAt) return null;
  const date = new Date(joinedAt);
  if (Number.isNaN(date.getTime())) return null;
  return date.toLocaleDateString(locale, { year: "numeric", month: "long", day: "numeric" });
}

// Banners shown on cards, per server and key, for the page's lifetime.
const bannerMemory = new Map<string, string | null>();
export const bannerMemoryKey = (serverUrl: string, publicKey: string) => `${serverUrl}\n${publicKey}`;
export const rememberedBanner = (serverUrl: string, publicKey: string) => bannerMemory.get(bannerMemoryKey(serverUrl, publicKey));
export const rememberBanner = (serverUrl: string, publicKey: string, banner: string | null) =>
  bannerMemory.set(bannerMemoryKey(serverUrl, publicKey), banner);

/** The banner address, asked for a still picture where motion is unwelcome. */
export function bannerAddress(address: string, still: boolean): string {
  if (!still) return address;
  return address + (address.includes("?") ? "&" : "?") + "still=1";
}
