// The shell every screen sits in. Sheet order matters: reset, the Inter faces, scroll bars.
import "../core/styles/reset.css";
import "../core/styles/inter-400.css";
import "../core/styles/inter-600.css";
import "../core/styles/inter-700.css";
import "../core/styles/scrollbar.css";
import { JournalBootstrap } from "../core/journal/JournalBootstrap";
import { PageRoot } from "./PageRoot";
import { RootProvider } from "./RootProvider";
import { WindowTitleBar } from "../core/WindowTitleBar";

export function RootLayout() {
  return (
    <>
      <WindowTitleBar />
      <JournalBootstrap />
      <RootProvider>
        <PageRoot />
      </RootProvider>
    </>
  );
}
