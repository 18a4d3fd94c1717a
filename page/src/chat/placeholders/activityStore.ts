// The activity store of the presence work, where the main screen and the member pane find it.
export { activityList, activityText, type Activity } from "../presence/activities";
export { useActivityStore } from "../presence/activityStore";
