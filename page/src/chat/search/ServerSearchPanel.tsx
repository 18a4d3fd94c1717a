// The search panel of the loaded server, fed from the store.
import { useAppStore, type Channel, type Member } from "../../core/store/appStore";
import { openSearchResult } from "./openResult";
import { SearchPanel } from "./SearchPanel";

const NO_MEMBERS: Member[] = [];
const NO_CHANNELS: Channel[] = [];

export function ServerSearchPanel(props: { onClose(): void; serverUrl?: string | null }) {
  const activeUrl = useAppStore((s) => s.activeServerUrl);
  const serverUrl = props.serverUrl ?? activeUrl;
  const members = useAppStore((s) => (serverUrl ? s.members[serverUrl] : undefined)) ?? NO_MEMBERS;
  const channels = useAppStore((s) => (serverUrl ? s.cache[serverUrl]?.channels : undefined)) ?? NO_CHANNELS;
  if (!serverUrl) return null;
  return (
    <SearchPanel
      key={serverUrl}
      serverUrl={serverUrl}
      members={members}
      channels={channels}
      onClose={props.onClose}
      onOpenResult={(result) => openSearchResult(serverUrl, result)}
    />
  );
}
