// A request that is given up after a fixed time. The whole call is bounded, sign-in included,
// and the request itself is aborted so nothing keeps running behind the failure.
import { SendError, TIMED_OUT } from "./errors";

export async function withTimeout<T>(ms: number, run: (signal: AbortSignal) => Promise<T>): Promise<T> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expired = new Promise<never>((_resolve, reject) => {
    timer = setTimeout(() => {
      controller.abort();
      reject(new SendError(TIMED_OUT, false));
    }, ms);
  });
  try {
    return await Promise.race([run(controller.signal), expired]);
  } finally {
    clearTimeout(timer);
  }
}
