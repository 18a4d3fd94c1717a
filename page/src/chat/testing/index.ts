// What tests of other features use to render chat screens against a stand-in server.
export { OTHER, SERVER } from "../messages/testing/fixtures";
export { identityValue, serveApi } from "../messages/testing/viewHarness";
// The card loads on first use in the page, so it is no part of chat's index.
export { ProfileCard } from "../settings/ProfileCard";
