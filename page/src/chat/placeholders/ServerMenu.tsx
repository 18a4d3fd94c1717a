// The server menu of the administration screens.
export { ServerMenu, type ServerMenuProps } from "../../admin/serverSettings/ServerMenu";
