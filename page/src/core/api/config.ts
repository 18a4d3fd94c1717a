// The one API client configuration of the page; the identity layer installs it whenever
// another identity is loaded.
export interface ApiClientConfig {
  /** The identity's Ed25519 public key, unpadded base64url. */
  publicKey: string;
  /** Signs the challenge text exactly as the server sent it. */
  signChallenge: (challenge: string) => Promise<string>;
  getSessionToken: (baseUrl: string) => string | null;
  setSessionToken: (baseUrl: string, token: string) => void;
  /** The server refused this identity: the stored token of that server is dropped. */
  onSessionExpired: (baseUrl: string) => void;
}

export const NOT_CONFIGURED = "api-client not configured — call configureClient first";

let installed: ApiClientConfig | null = null;

export function configureApiClient(config: ApiClientConfig | null): void {
  installed = config;
}

export function currentApiConfig(): ApiClientConfig | null {
  return installed;
}

export function requireApiConfig(): ApiClientConfig {
  if (!installed) throw new Error(NOT_CONFIGURED);
  return installed;
}
