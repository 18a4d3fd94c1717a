// Types for the page's end-to-end tests that drive the real host.
export interface HostSession {
  executeAsync(script: string, args?: unknown[]): Promise<any>;
  execute(script: string, args?: unknown[]): Promise<any>;
  screenshot(): Promise<string>;
  keys(sequence: string[]): Promise<unknown>;
  clickAt(x: number, y: number, button?: number): Promise<unknown>;
  close(): Promise<void>;
}

export function startHostSession(binary: string, options?: { env?: Record<string, string> }): Promise<HostSession>;
