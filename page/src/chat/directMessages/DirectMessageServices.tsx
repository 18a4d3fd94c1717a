// What runs for the whole session whatever is on screen: the friend loads and listeners, and
// the direct-message listeners of every relay server, activity sharing (only where the host can
// tell what is running), and the settings this work supplies.
import { useEffect } from "react";
import { useIdentity } from "../../identity";
import { FriendsLoader } from "../friends/FriendsLoader";
import { useActivitySharing } from "../presence/useActivitySharing";
import { provideChatSettings } from "./chatSettings";
import { DmListener } from "./DmListener";

export function DirectMessageServices() {
  const { identity, servers } = useIdentity();
  useEffect(() => provideChatSettings(), []);
  useActivitySharing(servers);
  return (
    <>
      <FriendsLoader servers={servers} />
      <DmListener identity={identity} />
    </>
  );
}
