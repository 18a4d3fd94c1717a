// The bot and webhook cards, for the main screen to mount once; the store says which is open.
import { BotCard } from "./BotCard";
import { WebhookCard } from "./WebhookCard";

export function IntegrationCards() {
  return (
    <>
      <BotCard />
      <WebhookCard />
    </>
  );
}
