// The integrations other screens use: the store, its hooks and the cards.
export { reloadIntegrations, useIntegrations, useIntegrationsStore, useServerBots, type ServerIntegrations } from "../../core/integrations/integrationsStore";
export { IntegrationCards } from "./IntegrationCards";
export { BotCard, BotCardBody } from "./BotCard";
export { WebhookCard } from "./WebhookCard";
export { BotBadge, BotPicture } from "./BotMarks";
export { copyOrShare } from "./copyOrShare";
export {
  britishDate,
  EMPTY_INTEGRATIONS,
  groupBotGrants,
  toBotInfo,
  toBotList,
  toIntegrationsInfo,
  type BotGrant,
  type BotGrantLevel,
  type BotInfo,
  type GrantLine,
  type IntegrationsInfo,
  type IntegrationWebhook,
} from "../../core/integrations/integrationRecords";
