import { ChevronLeft } from "lucide-react";
import "../widgets/looks.css";
import "./layout.css";

// A demonstration screen that shows one user id.
export function UserDetailScreen({ id }: { id?: string | null }) {
  if (!id) return null;
  return (
    <div className="centre-column user-detail">
      <p className="user-detail-id">User ID: {id}</p>
      <button type="button" onClick={() => window.history.back()} className="user-detail-back">
        <ChevronLeft size={16} aria-hidden="true" />
        Go Home
      </button>
    </div>
  );
}
