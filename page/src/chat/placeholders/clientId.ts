// The installation id lives with the voice work.
export { getClientId } from "../../voice/call/clientId";
