export { configureApiClient, currentApiConfig, type ApiClientConfig } from "./config";
export { ApiStepError, type SignInStep } from "./stepError";
export { authenticateServer, ensureSessionToken } from "./signIn";
export { apiFetchRaw, apiFetch } from "./apiFetch";
export { rewriteAvatarPaths } from "./avatarPaths";
export {
  fetchUserProfile,
  installUserCache,
  invalidateUserProfile,
  knownUserProfile,
  type UserCacheBinding,
  type UserProfile,
} from "./userProfiles";
export { isLocalHost, isSecureOrLocal, upgradeToHttps } from "./serverAddress";
