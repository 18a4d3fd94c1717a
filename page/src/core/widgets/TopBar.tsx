// The main screen's in-window bar: the window's drag region, history buttons, the product
// name and the shortcut and bug-report buttons. The title bar's window buttons sit over
// its right end.
import type { MouseEvent, ReactNode } from "react";
import { Bug, ChevronLeft, ChevronRight, Keyboard } from "lucide-react";
import { currentWindowLabel, invokeHost, isDesktopHost } from "../hostBridge";
import "./topBar.css";

export const TOP_BAR_HEIGHT = 32;
export const DRAG_REGION_ATTRIBUTE = "data-lumetta-drag-region";

export interface TopBarProps {
  canGoBack: boolean;
  canGoForward: boolean;
  onGoBack: () => void;
  onGoForward: () => void;
  // The dialog store's openKeyConfig and openReportBug.
  onOpenKeyConfig?: () => void;
  onOpenReportBug?: () => void;
}

function startWindowDrag(event: MouseEvent<HTMLElement>) {
  // Only a press on the bar itself moves the window; its buttons stay buttons.
  if (!isDesktopHost || event.button !== 0 || event.target !== event.currentTarget) return;
  invokeHost("plugin:window|start_dragging", { label: currentWindowLabel() }).catch((error) =>
    console.error("plugin:window|start_dragging failed:", error),
  );
}

function BarButton(props: { label: string; disabled?: boolean; onPress?: () => void; children: ReactNode; className?: string }) {
  return (
    <button
      type="button"
      aria-label={props.label}
      title={props.label}
      disabled={props.disabled}
      onClick={props.onPress}
      className={props.className ? `top-bar-button ${props.className}` : "top-bar-button"}
    >
      {props.children}
    </button>
  );
}

export function TopBar(props: TopBarProps) {
  const dragProps = { [DRAG_REGION_ATTRIBUTE]: "" };
  return (
    <div {...dragProps} data-testid="top-bar" onMouseDown={startWindowDrag} className="top-bar">
      <div className="top-bar-group">
        <BarButton label="Back" disabled={!props.canGoBack} onPress={props.onGoBack}>
          <ChevronLeft size={16} />
        </BarButton>
        <BarButton label="Forward" disabled={!props.canGoForward} onPress={props.onGoForward}>
          <ChevronRight size={16} />
        </BarButton>
      </div>
      <div className="top-bar-name">Lumetta</div>
      <div className="top-bar-group">
        <BarButton label="Keyboard shortcuts" onPress={props.onOpenKeyConfig}>
          <Keyboard size={16} />
        </BarButton>
        <BarButton label="Report a bug" onPress={props.onOpenReportBug} className="top-bar-bug">
          <Bug size={16} className="top-bar-bug-icon" />
        </BarButton>
      </div>
    </div>
  );
}
