import { MARKETPLACE_URL } from "../outsideServices";
import { openExternalAddress } from "./externalLink";

export function openMarketplace(): boolean {
  return openExternalAddress(MARKETPLACE_URL);
}
