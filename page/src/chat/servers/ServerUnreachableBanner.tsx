// The bar above the open server while its live connection is lost and being re-established.
import { WifiOff } from "lucide-react";
import { useServerReachable } from "../../core/realtime";
import "./servers.css";

export const unreachableText = (name: string) =>
  `${name} can't be reached. Reconnecting… Messages you send wait and go out once it is back.`;

export function ServerUnreachableBanner({ serverUrl, name }: { serverUrl: string | null; name: string }) {
  const reachable = useServerReachable(serverUrl);
  if (!serverUrl || reachable) return null;
  return (
    <div
      role="status"
      data-testid="server-unreachable"
      className="server-unreachable"
    >
      <WifiOff size={16} />
      {unreachableText(name)}
    </div>
  );
}
