// The log-browser window's own bar: the host moves the window from it.
import type { MouseEvent } from "react";
import { currentWindowLabel, invokeHost, isDesktopHost } from "../../core/hostBridge";
import { DRAG_REGION_ATTRIBUTE } from "../../core/widgets/TopBar";
import "./logBrowser.css";

function startWindowDrag(event: MouseEvent<HTMLElement>) {
  if (!isDesktopHost || event.button !== 0 || event.target !== event.currentTarget) return;
  invokeHost("plugin:window|start_dragging", { label: currentWindowLabel() }).catch((error) =>
    console.error("plugin:window|start_dragging failed:", error),
  );
}

export function LogBrowserTitleBar() {
  return (
    <div
      {...{ [DRAG_REGION_ATTRIBUTE]: "" }}
      data-testid="log-browser-title-bar"
      onMouseDown={startWindowDrag}
      className="log-title-bar"
    >
      Lumetta — Log Browser
    </div>
  );
}
