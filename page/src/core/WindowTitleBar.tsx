// The main window is frameless: the page draws its own minimize, maximize and close.
import { useEffect, useState, type CSSProperties, type ReactNode } from "react";
import { currentWindowLabel, invokeHost, isDesktopHost } from "./hostBridge";

const CLOSE_RED = "#c42b1c";

function sendWindowCommand(command: string) {
  invokeHost(command, { label: currentWindowLabel() }).catch((error: unknown) => {
    // The journal records console errors; the button stays usable.
    console.error(`window command ${command} failed:`, error);
  });
}

interface ButtonProps {
  name: string;
  command: string;
  danger?: boolean;
  children: ReactNode;
}

function TitleBarButton({ name, command, danger = false, children }: ButtonProps) {
  const [hover, setHover] = useState(false);
  const style: CSSProperties = {
    width: 42,
    height: "100%",
    border: "none",
    padding: 0,
    margin: 0,
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    cursor: "default",
    background: hover ? (danger ? CLOSE_RED : "rgba(255,255,255,0.1)") : "transparent",
    color: hover ? "#fff" : "#999",
    transition: "background 0.1s, color 0.1s",
  };
  return (
    <button
      type="button"
      aria-label={name}
      title={name}
      style={style}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      onClick={() => sendWindowCommand(command)}
    >
      {children}
    </button>
  );
}

const barStyle: CSSProperties = {
  position: "fixed",
  top: 0,
  right: 0,
  height: 32,
  display: "flex",
  alignItems: "stretch",
  zIndex: 2147483647,
};

export function WindowTitleBar() {
  const [shown, setShown] = useState(false);

  useEffect(() => {
    const mac = typeof navigator !== "undefined" && navigator.userAgent.includes("Mac OS");
    setShown(isDesktopHost && !mac);
  }, []);

  if (!shown) return null;
  return (
    <div data-testid="window-title-bar" style={barStyle}>
      <TitleBarButton name="Minimize" command="plugin:window|minimize">
        <svg width="10" height="1" viewBox="0 0 10 1" aria-hidden="true" style={{ overflow: "visible" }}>
          <rect width="10" height="1.5" fill="currentColor" />
        </svg>
      </TitleBarButton>
      <TitleBarButton name="Maximize" command="plugin:window|toggle_maximize">
        <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
          <rect x="0.75" y="0.75" width="8.5" height="8.5" fill="none" stroke="currentColor" strokeWidth="1.5" />
        </svg>
      </TitleBarButton>
      <TitleBarButton name="Close" command="plugin:window|close" danger>
        <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
          <path d="M0 0 L10 10 M10 0 L0 10" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
        </svg>
      </TitleBarButton>
    </div>
  );
}
