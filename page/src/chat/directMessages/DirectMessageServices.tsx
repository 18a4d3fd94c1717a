// What runs for the whole session whatever is on screen: the friend loads and listeners, and
// the direct-message listeners of every relay server.
import { useIdentity } from "../../identity";
import { FriendsLoader } from "../friends/FriendsLoader";
import { DmListener } from "./DmListener";

export function DirectMessageServices() {
  const { identity, servers } = useIdentity();
  return (
    <>
      <FriendsLoader servers={servers} />
      <DmListener identity={identity} />
    </>
  );
}
