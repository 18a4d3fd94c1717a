// What a person is doing on a server, one line per activity; nothing while they are offline.
import { useAppStore } from "../../core/store/appStore";
import { activityText, type Activity } from "./activities";
import { useActivityStore } from "./activityStore";
import "../../core/widgets/looks.css";
import "./presence.css";

const NONE: Activity[] = [];

export function ActivityLines({ serverUrl, publicKey }: { serverUrl: string; publicKey: string }) {
  const list = useActivityStore((s) => s.activities[serverUrl]?.[publicKey] ?? NONE);
  const offline = useAppStore((s) => s.presences[publicKey] === "offline");
  if (offline || list.length === 0) return null;
  return (
    <div className="activity-lines activity-lines-column">
      {list.map((activity) => (
        <span key={`${activity.category}:${activity.name}`} className="ellipsis">
          {activityText(activity)}
        </span>
      ))}
    </div>
  );
}
