// The integrations store of the administration screens.
export { useIntegrationsStore } from "../../admin/integrations";
