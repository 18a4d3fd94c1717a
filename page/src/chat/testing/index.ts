// What tests of other features use to render chat screens against a stand-in server.
export { OTHER, SERVER } from "../messages/testing/fixtures";
export { identityValue, serveApi } from "../messages/testing/viewHarness";
