import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { PageRoot } from "./core/PageRoot";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <PageRoot />
  </StrictMode>,
);
