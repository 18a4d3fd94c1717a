// The shell every screen sits in. Sheet order matters: reset, the Inter faces, scroll bars.
import "./styles/reset.css";
import "./styles/inter-400.css";
import "./styles/inter-600.css";
import "./styles/inter-700.css";
import "./styles/scrollbar.css";
import { JournalBootstrap } from "./journal/JournalBootstrap";
import { PageRoot } from "./PageRoot";
import { RootProvider } from "./RootProvider";
import { WindowTitleBar } from "./WindowTitleBar";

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
