import { useToast } from "./toast";
import "./widgets.css";

export function ToastView() {
  const toast = useToast();
  if (!toast) return null;
  return (
    <div role="status" className="toast-layer">
      <div key={toast.id} data-testid="toast" className="toast">
        {toast.text}
      </div>
    </div>
  );
}
