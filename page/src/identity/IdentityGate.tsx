// Wraps the application: loads the identity, hands its keys to the host, and shows nothing
// (loading), the load-error screen, onboarding, or its children with the identity context.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import * as actions from "./identityActions";
import { IdentityContext, type IdentityContextValue } from "./session/identityContext";
import type { Identity } from "./storage/identityRecord";
import { useIdentityStore } from "./identityStore";
import { IdentityLoadErrorScreen } from "./onboarding/IdentityLoadErrorScreen";
import { BrokenIdentityScreen } from "./onboarding/BrokenIdentityScreen";
import { OnboardingScreen } from "./onboarding/OnboardingScreen";
import { SessionProvider } from "./session/SessionProvider";

function contextValue(identity: Identity): IdentityContextValue {
  return {
    identity,
    servers: identity.servers,
    logout: () => actions.logout(),
    changeUsername: actions.changeUsername,
    changePfp: actions.changePfp,
    addServer: actions.addServer,
    updateServer: actions.updateServer,
    deleteServer: actions.deleteServer,
    reorderServers: actions.reorderServers,
    changeProfile: actions.changeProfile,
    changeCaretColor: actions.changeCaretColor,
    addFavGif: actions.addFavGif,
    removeFavGif: actions.removeFavGif,
  };
}

export function IdentityGate({ children }: { children?: ReactNode }) {
  const phase = useIdentityStore((state) => state.phase);
  const identity = useIdentityStore((state) => state.identity);
  const brokenReason = useIdentityStore((state) => state.brokenReason);
  const [firstStep, setFirstStep] = useState<"choose" | "create-info">("choose");

  useEffect(() => {
    // A gate mounted again (another window layout) keeps an earlier load's result.
    if (useIdentityStore.getState().phase === "loading") void actions.runIdentityLoad();
  }, []);

  const publicKey = identity?.publicKey;
  const boxKey = identity?.encryptionPublicKey;
  useEffect(() => {
    if (phase === "ready" && publicKey && !boxKey) void actions.provideMissingBoxKey();
  }, [phase, publicKey, boxKey]);

  const value = useMemo(() => (identity ? contextValue(identity) : null), [identity]);

  if (phase === "loading") return null;
  if (phase === "failed") return <IdentityLoadErrorScreen onRetry={() => void actions.runIdentityLoad()} />;
  if (phase === "broken") {
    const leave = (step: "choose" | "create-info") => {
      setFirstStep(step);
      useIdentityStore.getState().setPhase("onboarding");
    };
    return <BrokenIdentityScreen reason={brokenReason ?? ""} onImport={() => leave("choose")} onNewIdentity={() => leave("create-info")} />;
  }
  if (phase === "onboarding" || !value) return <OnboardingScreen onIdentityReady={actions.completeOnboarding} firstStep={firstStep} />;
  return (
    <IdentityContext.Provider value={value}>
      <SessionProvider>{children}</SessionProvider>
    </IdentityContext.Provider>
  );
}
