// Screens whose code loads when they are first shown. Each waits inside a boundary of its own,
// so the rest of the page stays on screen while the code arrives.
import { lazy, Suspense, type ComponentType } from "react";

export function lazyView<P extends object>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  const Lazy = lazy(async () => ({ default: await load() })) as unknown as ComponentType<P>;
  return function LazyView(props: P) {
    return (
      <Suspense fallback={null}>
        <Lazy {...props} />
      </Suspense>
    );
  };
}
