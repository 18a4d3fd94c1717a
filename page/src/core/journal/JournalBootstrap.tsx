import { useEffect } from "react";
import { journal, journalHasSink } from "./journal";
import { installPageHooks } from "./pageHooks";

let installed = false;

// Installs the page-wide hooks once per page load; mounting again installs nothing.
export function JournalBootstrap() {
  useEffect(() => {
    if (installed || !journalHasSink) return;
    installed = true;
    installPageHooks(journal);
  }, []);
  return null;
}
