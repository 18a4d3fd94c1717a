// The few facts of a client offer the unit needs: per media section its mid, kind, direction
// and the track id of its msid, and whether it sends simulcast layers.
export function mediaSections(sdp) {
  const sections = [];
  let current = null;
  for (const line of sdp.split(/\r?\n/)) {
    if (line.startsWith("m=")) {
      current = { kind: line.slice(2).split(" ")[0], mid: null, direction: "sendrecv", trackId: null, simulcast: false };
      sections.push(current);
    } else if (current) {
      if (line.startsWith("a=mid:")) current.mid = line.slice(6).trim();
      else if (/^a=(sendrecv|sendonly|recvonly|inactive)$/.test(line)) current.direction = line.slice(2);
      else if (line.startsWith("a=msid:")) current.trackId = line.slice(7).trim().split(" ")[1] ?? null;
      else if (line.startsWith("a=simulcast:")) current.simulcast = true;
    }
  }
  return sections;
}
