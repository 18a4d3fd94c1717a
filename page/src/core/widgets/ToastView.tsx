import { useToast } from "./toast";

export function ToastView() {
  const toast = useToast();
  if (!toast) return null;
  return (
    <div
      role="status"
      style={{
        position: "fixed",
        top: "calc(env(safe-area-inset-top, 0px) + 12px)",
        left: 0,
        right: 0,
        display: "flex",
        justifyContent: "center",
        zIndex: 1000,
        pointerEvents: "none",
      }}
    >
      <div
        key={toast.id}
        data-testid="toast"
        style={{
          background: "var(--color12, #eee)",
          color: "var(--color1, #111)",
          fontWeight: 600,
          borderRadius: 999,
          padding: "8px 16px",
          maxWidth: "90%",
          fontSize: 14,
        }}
      >
        {toast.text}
      </div>
    </div>
  );
}
