export type SignInStep = "challenge" | "verify";

// A sign-in step the server refused (or answered with an unusable body, as status 502).
export class ApiStepError extends Error {
  readonly status: number;
  readonly step: SignInStep;

  constructor(status: number, step: SignInStep) {
    super(`${step} failed with status ${status}`);
    this.name = "ApiStepError";
    this.status = status;
    this.step = step;
  }
}
