// Types of the hostile family's test controls (`server.hostile`).
export type ChallengeShape = "message" | "dm" | "join";

export interface HostileControls {
  claimBoxKey(userKey: string, boxKey: string): void;
  forgeAccept(victimKey: string, friend: { publicKey: string; username?: string; boxKey: string }): void;
  challengeAs(shape: ChallengeShape | null): void;
  signedChallenges(): { publicKey: string; text: string; signature: string }[];
}
