// Sends to one channel run one after another, in the order they were started.
const tails = new Map<string, Promise<unknown>>();

export function enqueueForChannel<T>(key: string, task: () => Promise<T>): Promise<T> {
  const previous = tails.get(key) ?? Promise.resolve();
  const run = previous.then(task, task);
  const tail = run.then(
    () => undefined,
    () => undefined,
  );
  tails.set(key, tail);
  void tail.then(() => {
    if (tails.get(key) === tail) tails.delete(key);
  });
  return run;
}

export const queuedChannels = () => tails.size;

export function clearChannelQueues(): void {
  tails.clear();
}
