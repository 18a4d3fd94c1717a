// The pair a hand-started unit and community server share when none is given. Tests make a
// random secret per run instead.
export const DEV_UNIT_KEY = "lumetta-test";
export const DEV_UNIT_SECRET = "lumetta-local-development-secret";
