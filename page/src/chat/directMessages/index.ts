// Direct messages: the screens, the listener, and the send and receive paths.
export { DmHeader } from "./DmHeader";
export { DmListPane } from "./DmListPane";
export { DmListener, DmRelayListener } from "./DmListener";
export { DirectMessageServices } from "./DirectMessageServices";
export { sendDmText, transmitDm, transmitDmAction, type DmSender } from "./dmSend";
export { receiveDirectMessage, refreshDmReadState } from "./dmReceive";
export { UNDECRYPTABLE_TEXT } from "./envelopes";
