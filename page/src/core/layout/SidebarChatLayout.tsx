import type { ReactNode } from "react";

interface SidebarChatLayoutProps {
  sidebar: ReactNode;
  chat: ReactNode;
  // Kept for callers that drive a collapsible sidebar; this layout always shows both.
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
}

export function SidebarChatLayout({ sidebar, chat }: SidebarChatLayoutProps) {
  return (
    <>
      {sidebar}
      {chat}
    </>
  );
}
