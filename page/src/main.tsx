import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { RootLayout } from "./core/RootLayout";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <RootLayout />
  </StrictMode>,
);
