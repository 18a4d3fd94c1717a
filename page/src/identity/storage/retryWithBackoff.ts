// Runs `attempt` up to `tries` times; after failed try n it waits n × `stepMs` before the
// next. The last failure is passed on.
export async function retryWithBackoff<T>(attempt: () => Promise<T>, tries = 3, stepMs = 300): Promise<T> {
  for (let n = 1; ; n++) {
    try {
      return await attempt();
    } catch (error) {
      if (n >= tries) throw error;
      await new Promise<void>((resolve) => setTimeout(resolve, stepMs * n));
    }
  }
}
