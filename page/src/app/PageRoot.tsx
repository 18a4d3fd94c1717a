// Chooses between the application and the log browser. The window label is read after
// the first render, so the first pass always shows the application (the identity gate
// shows nothing until its load ends).
import { lazy, Suspense, useEffect, useState } from "react";
import { useBlockStrayFileDrops } from "../chat/composer";
import { currentWindowLabel } from "../core/hostBridge";
import { IdentityGate } from "../identity/IdentityGate";
import { MainView } from "./MainView";
import "./app.css";

// Only the log browser's own window shows it.
const LogBrowser = lazy(() => import("../admin/LogBrowser").then((module) => ({ default: module.LogBrowser })));

export function AppRoot() {
  // A file dropped outside a drop area must not make the web view open it in place of the application.
  useBlockStrayFileDrops();
  return (
    <div data-testid="app-root" className="app-root">
      <IdentityGate>
        <MainView active />
      </IdentityGate>
    </div>
  );
}

export function wantsLogBrowser(search: string, label: string | null): boolean {
  return new URLSearchParams(search).get("view") === "log-browser" || label === "logbrowser";
}

function RoutedRoot() {
  const [label, setLabel] = useState<string | null>(null);

  useEffect(() => {
    setLabel(currentWindowLabel());
  }, []);

  const search = typeof window === "undefined" ? "" : window.location.search;
  if (wantsLogBrowser(search, label)) {
    return (
      <IdentityGate>
        <LogBrowser />
      </IdentityGate>
    );
  }
  return <AppRoot />;
}

export function PageRoot() {
  return (
    <Suspense fallback={null}>
      <RoutedRoot />
    </Suspense>
  );
}
