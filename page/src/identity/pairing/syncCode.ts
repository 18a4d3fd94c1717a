// The short code that protects a device-sync payload: 8 characters a person can type
// without confusing I, L, O, 0 and 1.
export const SYNC_CODE_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
export const SYNC_CODE_LENGTH = 8;

export type RandomSource = (length: number) => Uint8Array;

const secureRandom: RandomSource = (length) => crypto.getRandomValues(new Uint8Array(length));

// 256 is not a multiple of 31: bytes from 248 up are drawn again, so that every character
// is equally likely.
const ACCEPTED_BELOW = 256 - (256 % SYNC_CODE_ALPHABET.length);

export function generateSyncCode(random: RandomSource = secureRandom): string {
  let code = "";
  while (code.length < SYNC_CODE_LENGTH) {
    for (const byte of random(SYNC_CODE_LENGTH - code.length)) {
      if (byte < ACCEPTED_BELOW) code += SYNC_CODE_ALPHABET[byte % SYNC_CODE_ALPHABET.length];
    }
  }
  return code;
}
