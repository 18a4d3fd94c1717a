export * from "./journal";
export { JournalBootstrap } from "./JournalBootstrap";
export { DiagnosticJournalRow } from "./DiagnosticJournalRow";
export { installPageHooks } from "./pageHooks";
