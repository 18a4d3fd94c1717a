// Packet-level helpers for forwarding without decoding.

/** Whether a VP8 RTP payload starts a key frame (RFC 7741 payload descriptor, then the frame tag). */
export function isVp8KeyFrameStart(payload) {
  if (payload.length < 1) return false;
  const first = payload[0];
  const start = (first & 0x10) !== 0 && (first & 0x07) === 0;
  if (!start) return false;
  let at = 1;
  if (first & 0x80) {
    if (payload.length <= at) return false;
    const x = payload[at++];
    if (x & 0x80) at += payload[at] & 0x80 ? 2 : 1; // picture id, 7 or 15 bits
    if (x & 0x40) at += 1; // TL0PICIDX
    if (x & 0x30) at += 1; // TID / KEYIDX
  }
  return payload.length > at && (payload[at] & 0x01) === 0;
}

/**
 * Keeps one outgoing stream continuous while its source changes (another simulcast layer):
 * sequence numbers and timestamps carry on from the last packet sent.
 */
export function createRewriter() {
  let source = null;
  let seqDelta = 0;
  let tsDelta = 0;
  let lastSeq = null;
  let lastTs = null;
  return (header, sourceKey) => {
    if (sourceKey !== source) {
      if (lastSeq !== null) {
        seqDelta = (lastSeq + 1 - header.sequenceNumber) & 0xffff;
        tsDelta = (lastTs + 3000 - header.timestamp) >>> 0;
      }
      source = sourceKey;
    }
    header.sequenceNumber = (header.sequenceNumber + seqDelta) & 0xffff;
    header.timestamp = (header.timestamp + tsDelta) >>> 0;
    lastSeq = header.sequenceNumber;
    lastTs = header.timestamp;
  };
}
