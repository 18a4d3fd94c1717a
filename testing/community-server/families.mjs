// Route families beyond sign-in, profiles and the socket. A family module calls
// `defineFamily` when server.mjs imports it; every server start then runs each family's
// setup, in import order, on fresh state of its own. The setup may return test controls,
// which the started server exposes under the family's name.
const families = [];

/**
 * `setup(context)` gets { router, users, auth, realtime, faults, now, shared, baseUrl, onClientFrame,
 * onSocketOpen, onSocketClose } and returns its controls (or nothing). `shared` is one object
 * per server start where families publish what other families may call at request time.
 */
export function defineFamily(name, setup) {
  if (families.some((family) => family.name === name)) throw new Error(`route family "${name}" defined twice`);
  families.push({ name, setup });
}

export function registeredFamilies() {
  return [...families];
}
