import { ChevronLeft } from "lucide-react";

// A demonstration screen that shows one user id.
export function UserDetailScreen({ id }: { id?: string | null }) {
  if (!id) return null;
  return (
    <div
      style={{
        flex: 1,
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        gap: 16,
        background: "var(--background)",
        color: "var(--color)",
      }}
    >
      <p style={{ fontWeight: 700, color: "var(--blue10, #707cf4)" }}>User ID: {id}</p>
      <button
        type="button"
        onClick={() => window.history.back()}
        style={{
          display: "inline-flex",
          alignItems: "center",
          gap: 6,
          padding: "8px 14px",
          borderRadius: 8,
          border: "1px solid var(--borderColor)",
          background: "var(--backgroundHover)",
        }}
      >
        <ChevronLeft size={16} aria-hidden="true" />
        Go Home
      </button>
    </div>
  );
}
