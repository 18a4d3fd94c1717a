// The controls of the call in progress, for the key bindings. The call's own code provides
// them; with no call (or no call code mounted) there are none.

export interface CallControls {
  toggleMute(): void;
  toggleDeafen(): void;
  toggleScreenShare(): void;
  micLocked: boolean;
  deafenLocked: boolean;
  screenShareAllowed: boolean;
}

let source: () => CallControls | null = () => null;

export function provideCallControls(current: () => CallControls | null): void {
  source = current;
}

export function currentCallControls(): CallControls | null {
  return source();
}
