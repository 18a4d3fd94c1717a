// The loaded identity as the screens inside the gate see it, and the API client set up for it.
export { useIdentity, IdentityContext, type IdentityContextValue } from "./identityContext";
export { SessionProvider } from "./SessionProvider";
