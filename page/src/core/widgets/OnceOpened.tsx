// A dialog whose code loads on first use: nothing until it is first opened, then the dialog under
// a boundary that shows nothing while its code arrives. It stays mounted afterwards, so closing
// it runs as it would had it been there from the start.
import { Suspense, useState, type ReactNode } from "react";

export function OnceOpened({ open, children }: { open: boolean; children: ReactNode }) {
  const [opened, setOpened] = useState(open);
  if (open && !opened) setOpened(true);
  return opened ? <Suspense fallback={null}>{children}</Suspense> : null;
}
