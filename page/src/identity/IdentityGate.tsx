import type { ReactNode } from "react";

// Placeholder until the identity gate lands: shows its children.
export function IdentityGate({ children }: { children?: ReactNode }) {
  return <>{children}</>;
}
