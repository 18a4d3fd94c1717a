import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installUserCache } from "./core/api";
import { hydrateCache, writeCache } from "./core/cache/kvCache";
import { RootLayout } from "./app/RootLayout";
// Registers how direct-message history is cleaned before it is cached.
import "./chat/directMessages/format";

// User profiles persist through the page's key/value cache.
installUserCache({ read: hydrateCache, write: writeCache });

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <RootLayout />
  </StrictMode>,
);
