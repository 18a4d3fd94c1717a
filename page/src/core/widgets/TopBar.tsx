// The main screen's in-window bar: the window's drag region, history buttons, the product
// name and the shortcut and bug-report buttons. The title bar's window buttons sit over
// its right end.
import type { CSSProperties, MouseEvent, ReactNode } from "react";
import { Bug, ChevronLeft, ChevronRight, Keyboard } from "lucide-react";
import { currentWindowLabel, invokeHost, isDesktopHost } from "../hostBridge";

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

const noDrag = { WebkitAppRegion: "no-drag" } as CSSProperties;

function startWindowDrag(event: MouseEvent<HTMLElement>) {
  // Only a press on the bar itself moves the window; its buttons stay buttons.
  if (!isDesktopHost || event.button !== 0 || event.target !== event.currentTarget) return;
  invokeHost("plugin:window|start_dragging", { label: currentWindowLabel() }).catch((error) =>
    console.error("plugin:window|start_dragging failed:", error),
  );
}

function BarButton(props: { label: string; disabled?: boolean; onPress?: () => void; children: ReactNode; style?: CSSProperties }) {
  return (
    <button
      type="button"
      aria-label={props.label}
      title={props.label}
      disabled={props.disabled}
      onClick={props.onPress}
      style={{
        ...noDrag,
        width: 28,
        height: 24,
        border: "none",
        borderRadius: 6,
        background: "transparent",
        color: "var(--color11, #bbb)",
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        cursor: props.disabled ? "default" : "pointer",
        opacity: props.disabled ? 0.35 : 1,
        padding: 0,
        ...props.style,
      }}
    >
      {props.children}
    </button>
  );
}

export function TopBar(props: TopBarProps) {
  const dragProps = { [DRAG_REGION_ATTRIBUTE]: "" };
  return (
    <div
      {...dragProps}
      data-testid="top-bar"
      onMouseDown={startWindowDrag}
      style={
        {
          position: "relative",
          height: TOP_BAR_HEIGHT,
          flexShrink: 0,
          display: "flex",
          alignItems: "center",
          justifyContent: "space-between",
          background: "var(--chrome, var(--color1))",
          paddingLeft: "var(--space-2, 8px)",
          paddingRight: 140,
          boxSizing: "border-box",
          userSelect: "none",
          WebkitUserSelect: "none",
          WebkitAppRegion: "drag",
        } as CSSProperties
      }
    >
      <div style={{ display: "flex", gap: 2, position: "relative", zIndex: 1, ...noDrag }}>
        <BarButton label="Back" disabled={!props.canGoBack} onPress={props.onGoBack}>
          <ChevronLeft size={16} />
        </BarButton>
        <BarButton label="Forward" disabled={!props.canGoForward} onPress={props.onGoForward}>
          <ChevronRight size={16} />
        </BarButton>
      </div>
      <div
        style={{
          position: "absolute",
          inset: 0,
          display: "flex",
          alignItems: "center",
          justifyContent: "center",
          pointerEvents: "none",
          fontSize: 12,
          fontWeight: 600,
          color: "var(--color11, #bbb)",
        }}
      >
        Lumetta
      </div>
      <div style={{ display: "flex", gap: 2, position: "relative", zIndex: 1, ...noDrag }}>
        <BarButton label="Keyboard shortcuts" onPress={props.onOpenKeyConfig}>
          <Keyboard size={16} />
        </BarButton>
        <BarButton label="Report a bug" onPress={props.onOpenReportBug} style={{ color: "var(--blue10, #3b82f6)" }}>
          <Bug size={16} style={{ transform: "rotate(35deg)" }} />
        </BarButton>
      </div>
    </div>
  );
}
