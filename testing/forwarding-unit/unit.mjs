// A small forwarding unit for local calls and tests. It speaks the room protocol of the page's
// client library (WebSocket signalling at /rtc with the protocol's protobuf messages) in the
// single peer connection layout: the client offers, the unit answers, and media for the client
// goes out on the receive-only sections the client offered. RTP is forwarded as it arrives,
// never decoded. Loopback only.
import { createServer } from "node:http";
import { gunzipSync } from "node:zlib";
import { randomBytes } from "node:crypto";
import { WebSocketServer } from "ws";
import * as lk from "@livekit/protocol";
import {
  RTCPeerConnection,
  RTCRtpCodecParameters,
  useAudioLevelIndication,
  useNACK,
  usePLI,
  useREMB,
  useRepairedRtpStreamId,
  useSdesMid,
  useSdesRTPStreamId,
  PictureLossIndication,
  ReceiverEstimatedMaxBitrate,
  RtcpPayloadSpecificFeedback,
} from "werift";
import { RtpPacket } from "werift";
import { createRewriter, isVp8KeyFrameStart } from "./rtp.mjs";
import { mediaSections } from "./sdp.mjs";
import { TokenError, verifyRoomToken } from "./token.mjs";

const PING_INTERVAL_S = 5;
const PING_TIMEOUT_S = 15;
const SERVER_PROTOCOL = 16; // in-band data channels: the unit opens none of its own
const AUDIO_LEVEL_URI = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";
const SPEAKER_TICK_MS = 200;
const PLI_COUNT = 1;
const FIR_COUNT = 4;
// What the unit tells publishers it can take: loopback has room for every simulcast layer.
// The client asks this from the page when a connection fails, to tell a refused token apart.
const CORS = { "access-control-allow-origin": "*" };
const ESTIMATE = { brExp: 5, brMantissa: 250_000 }; // 8 Mbit/s
const LOOPBACK = "127.0.0.1";
const ACTIVE = lk.ParticipantInfo_State.ACTIVE;
const GONE = lk.ParticipantInfo_State.DISCONNECTED;

const isSending = (section) => (section.direction === "sendonly" || section.direction === "sendrecv") && section.trackId !== null;
const sid = (prefix) => `${prefix}_${randomBytes(6).toString("hex")}`;

const codecs = () => ({
  audio: [
    new RTCRtpCodecParameters({ mimeType: "audio/opus", clockRate: 48000, channels: 2, payloadType: 111, parameters: "minptime=10;useinbandfec=1" }),
  ],
  video: [
    new RTCRtpCodecParameters({ mimeType: "video/VP8", clockRate: 90000, payloadType: 96, rtcpFeedback: [useNACK(), usePLI(), useREMB()] }),
  ],
});

const sourceOf = (source, type) => {
  if (source !== lk.TrackSource.UNKNOWN) return source;
  return type === lk.TrackType.VIDEO ? lk.TrackSource.CAMERA : lk.TrackSource.MICROPHONE;
};

const serverInfo = () => new lk.ServerInfo({ edition: lk.ServerInfo_Edition.Standard, version: "1.0.0", protocol: SERVER_PROTOCOL });

/**
 * Starts the unit. `apiKey`/`apiSecret` check the room tokens; `departureMs` is how long a
 * participant whose signalling dropped may resume before the others see it leave.
 */
export async function startForwardingUnit({ port = 0, apiKey, apiSecret, departureMs = 8_000, log = () => {} } = {}) {
  if (!apiKey || !apiSecret) throw new Error("the forwarding unit needs an API key and secret");
  const rooms = new Map(); // room name → room
  const attempts = []; // every signalling connection: { identity, reconnect, refused }
  const refusals = new Map(); // identity → connections still to turn away
  let forwardingOff = false;

  const roomOf = (name) => {
    let room = rooms.get(name);
    if (!room) {
      room = { sid: sid("RM"), name, participants: new Map(), createdAt: Math.floor(Date.now() / 1000), speakers: new Set() };
      rooms.set(name, room);
    }
    return room;
  };

  const roomInfo = (room) =>
    new lk.Room({ sid: room.sid, name: room.name, creationTime: BigInt(room.createdAt), numParticipants: room.participants.size });

  function infoOf(p) {
    return new lk.ParticipantInfo({
      sid: p.sid,
      identity: p.identity,
      name: p.name,
      state: p.state,
      joinedAt: BigInt(p.joinedAt),
      version: p.version,
      isPublisher: p.published.size > 0,
      permission: new lk.ParticipantPermission({ canPublish: p.canPublish, canSubscribe: p.canSubscribe, canPublishData: true }),
      tracks: [...p.published.values()].map((t) => t.info),
    });
  }

  function send(p, message) {
    if (!p.ws || p.ws.readyState !== p.ws.OPEN) return;
    p.ws.send(new lk.SignalResponse({ message }).toBinary());
  }

  function broadcast(room, message, except) {
    for (const other of room.participants.values()) if (other !== except) send(other, message);
  }

  function announce(p) {
    p.version += 1;
    broadcast(p.room, { case: "update", value: new lk.ParticipantUpdate({ participants: [infoOf(p)] }) }, p);
  }

  // ---- media ---------------------------------------------------------------------------------

  function createPeer(p) {
    const pc = new RTCPeerConnection({
      codecs: codecs(),
      // Simulcast layers are told apart by their stream id extension.
      headerExtensions: {
        audio: [useSdesMid(), useAudioLevelIndication()],
        video: [useSdesMid(), useSdesRTPStreamId(), useRepairedRtpStreamId()],
      },
      // Sockets bind to loopback only, and only the loopback candidate is offered.
      iceInterfaceAddresses: { udp4: LOOPBACK },
      iceAdditionalHostAddresses: [LOOPBACK],
      iceUseIpv6: false,
    });
    pc.onIceCandidate.subscribe((candidate) => {
      if (!candidate || !candidate.candidate.includes(` ${LOOPBACK} `)) return;
      send(p, {
        case: "trickle",
        value: new lk.TrickleRequest({ candidateInit: JSON.stringify(candidate.toJSON()), target: lk.SignalTarget.PUBLISHER }),
      });
    });
    pc.connectionStateChange.subscribe((state) => log(`${p.identity}: peer connection ${state}`));
    return pc;
  }

  /** Listens on a section the client sends on: every layer that arrives there is a candidate. */
  function watchIncoming(p, transceiver, simulcast) {
    if (p.watched.has(transceiver)) return;
    p.watched.add(transceiver);
    const take = (track) => {
      // With simulcast the track without a stream id would mix every layer's packets.
      if (simulcast && !track.rid) return;
      const published = [...p.published.values()].find((t) => t.mid !== null && t.mid === transceiver.mid);
      if (published) bindIncoming(p, published, track, transceiver.receiver);
    };
    transceiver.onTrack.subscribe(take);
    for (const track of transceiver.receiver.tracks) take(track);
  }

  function bindIncoming(p, published, track, receiver) {
    if (published.layers.has(track)) return;
    // Simulcast sends layers of one track under stream ids; the top one that flows is forwarded.
    const rank = track.rid ? ({ q: 1, h: 2, f: 3 }[track.rid] ?? 0) : 0;
    published.layers.set(track, { rank, ssrc: track.ssrc });
    published.receiver = receiver;
    const { unSubscribe } = track.onReceiveRtp.subscribe((rtp) => forward(p, published, track, rtp));
    published.stops.push(unSubscribe);
    if (!published.active) published.active = track;
    else askKeyFrame(published, track);
  }

  function forward(p, published, track, rtp) {
    // Layer tracks do not always know their stream; their packets do.
    published.layers.get(track).ssrc = rtp.header.ssrc;
    const video = published.info.type === lk.TrackType.VIDEO;
    if (!video) noteAudioLevel(p, rtp);
    if (track !== published.active) {
      // A higher layer takes over at its next key frame.
      const higher = published.layers.get(track).rank > published.layers.get(published.active).rank;
      if (!higher || !isVp8KeyFrameStart(rtp.payload)) return;
      published.active = track;
    }
    published.packets += 1;
    if (forwardingOff) return;
    const raw = rtp.serialize();
    for (const down of published.downs.values()) {
      if (!down.ready) continue;
      down.packets += 1;
      // Each sender rewrites the header it is given, so each gets its own copy.
      const packet = RtpPacket.deSerialize(raw);
      down.rewrite(packet.header, track);
      down.transceiver.sender.sendRtp(packet).catch(() => undefined);
    }
  }

  function askKeyFrame(published, track = published.active) {
    const receiver = published.receiver;
    const ssrc = track && published.layers.get(track)?.ssrc;
    if (published.info.type !== lk.TrackType.VIDEO || !receiver?.dtlsTransport || !ssrc) return;
    const feedback = new PictureLossIndication({ senderSsrc: receiver.rtcpSsrc, mediaSsrc: ssrc });
    receiver.dtlsTransport.sendRtcp([new RtcpPayloadSpecificFeedback({ feedback })]).catch(() => undefined);
  }

  function noteAudioLevel(p, rtp) {
    if (p.audioLevelId === undefined) return;
    const ext = rtp.header.extensions.find((e) => e.id === p.audioLevelId);
    if (!ext || ext.payload.length < 1) return;
    const level = ext.payload[0] & 0x7f; // −dBov
    p.loudness = Math.max(p.loudness, level < 127 ? (127 - level) / 127 : 0);
  }

  // ---- negotiation: the client always offers -------------------------------------------------

  /**
   * The answer as the browser gets it: idle sections say inactive (the unit's own side keeps
   * them "sendonly", since it recycles inactive ones under new mids), and only the loopback
   * candidate is named.
   */
  function browserAnswer(sdp, idleMids) {
    const out = [];
    let section = [];
    const flush = () => {
      const mid = section.find((line) => line.startsWith("a=mid:"))?.slice(6);
      const idle = section[0]?.startsWith("m=") && idleMids.has(mid);
      for (const line of section) {
        if (idle && line.startsWith("a=msid:")) continue;
        out.push(idle && /^a=(sendonly|sendrecv|recvonly)$/.test(line) ? "a=inactive" : line);
      }
      section = [];
    };
    for (const line of sdp.split("\r\n")) {
      if (line.startsWith("m=")) flush();
      if (line.startsWith("a=candidate:") && !line.includes(` ${LOOPBACK} `)) continue;
      section.push(line);
    }
    flush();
    return out.join("\r\n");
  }

  function queue(p, task) {
    p.chain = p.chain.then(task).catch((error) => log(`${p.identity}: negotiation failed: ${error?.stack ?? error}`));
    return p.chain;
  }

  async function handleOffer(p, offer) {
    if (p.state === GONE) return;
    const sdp = offer.sdp;
    const sections = mediaSections(sdp);
    // Tracks are matched to their sections before the description is applied, since applying
    // it announces the incoming tracks.
    for (const section of sections) {
      const published = section.trackId ? p.published.get(section.trackId) : undefined;
      if (published && section.mid !== null && isSending(section)) {
        published.mid = section.mid;
        published.info.mid = section.mid;
      }
    }
    await p.pc.setRemoteDescription({ type: "offer", sdp });
    for (const transport of p.pc.dtlsTransports) watchFeedback(p, transport);
    for (const candidate of p.pendingCandidates.splice(0)) await p.pc.addIceCandidate(candidate).catch(() => undefined);
    const levelId = Object.entries(p.pc.extIdUriMap).find(([, uri]) => uri === AUDIO_LEVEL_URI)?.[0];
    if (levelId !== undefined) p.audioLevelId = Number(levelId);

    const transceivers = new Map(p.pc.getTransceivers().map((t) => [t.mid, t]));
    const sending = new Set();
    const mids = [];
    for (const section of sections) {
      const transceiver = section.mid !== null ? transceivers.get(section.mid) : undefined;
      if (section.kind === "application" || !transceiver) continue;
      if (isSending(section)) {
        const published = [...p.published.values()].find((t) => t.mid === section.mid);
        if (published) sending.add(published);
        transceiver.setDirection("recvonly");
        watchIncoming(p, transceiver, section.simulcast);
      } else if (!p.downByMid.has(section.mid)) {
        transceiver.setDirection("sendonly");
        if (section.direction === "recvonly" && !p.spent.has(section.mid)) p.free.add(section.mid);
      }
      if (section.kind !== "application") mids.push(section.mid);
    }
    // A published track whose section no longer sends was unpublished by the client.
    for (const published of [...p.published.values()]) {
      if (published.mid !== null && !sending.has(published)) unpublish(p, published);
    }
    const missing = assignDowns(p, transceivers);

    const answer = await p.pc.createAnswer();
    await p.pc.setLocalDescription(answer);
    const sendingMids = new Set([...sending].map((t) => t.mid));
    const idle = new Set(mids.filter((mid) => !sendingMids.has(mid) && !p.downByMid.has(mid)));
    const midToTrackId = {};
    for (const [mid, down] of p.downByMid) midToTrackId[mid] = down.published.info.sid;
    send(p, {
      case: "answer",
      value: new lk.SessionDescription({ type: "answer", sdp: browserAnswer(p.pc.localDescription.sdp, idle), id: offer.id, midToTrackId }),
    });
    for (const down of p.downByMid.values()) {
      if (down.ready) continue;
      down.ready = true;
      askKeyFrame(down.published);
    }
    if (missing.audio || missing.video) {
      send(p, { case: "mediaSectionsRequirement", value: new lk.MediaSectionsRequirement({ numAudios: missing.audio, numVideos: missing.video }) });
    }
  }

  /**
   * A receiver that lost a picture asks for a new one, and the publisher makes it. The stack
   * routes such requests by their sender's stream, which here is the client's own microphone,
   * so they are picked out of the transport's feedback instead.
   */
  function watchFeedback(p, transport) {
    if (p.watched.has(transport)) return;
    p.watched.add(transport);
    transport.onRtcp.subscribe((packets) => {
      for (const packet of Array.isArray(packets) ? packets : [packets]) {
        if (packet.type !== RtcpPayloadSpecificFeedback.type) continue;
        const { count, mediaSsrc } = packet.feedback;
        if (count !== PLI_COUNT && count !== FIR_COUNT) continue;
        for (const down of p.downByMid.values()) if (down.transceiver.sender.ssrc === mediaSsrc) askKeyFrame(down.published);
      }
    });
  }

  /** Puts every other participant's published tracks on this client's free sections. */
  function assignDowns(p, transceivers) {
    const missing = { audio: 0, video: 0 };
    if (!p.canSubscribe || !p.autoSubscribe) return missing;
    for (const other of p.room.participants.values()) {
      if (other === p || other.state === GONE) continue;
      for (const published of other.published.values()) {
        if (published.downs.has(p.sid)) continue;
        const kind = published.info.type === lk.TrackType.VIDEO ? "video" : "audio";
        const mid = [...p.free].find((m) => transceivers.get(m)?.kind === kind);
        if (mid === undefined) {
          missing[kind] += 1;
          continue;
        }
        p.free.delete(mid);
        p.spent.add(mid);
        const transceiver = transceivers.get(mid);
        transceiver.setDirection("sendonly");
        transceiver.sender.trackId = published.info.sid;
        transceiver.sender.streamIds = [`${other.sid}|${published.info.sid}`];
        const down = { subscriber: p, published, transceiver, mid, ready: false, packets: 0, rewrite: createRewriter() };
        published.downs.set(p.sid, down);
        p.downByMid.set(mid, down);
      }
    }
    return missing;
  }

  /** Asks a client to offer again, so that the answer can carry what changed. */
  function renegotiate(p) {
    if (p.state === GONE) return;
    send(p, { case: "mediaSectionsRequirement", value: new lk.MediaSectionsRequirement({ numAudios: 0, numVideos: 0 }) });
  }

  function stopDowns(published) {
    for (const down of published.downs.values()) {
      down.subscriber.downByMid.delete(down.mid);
      renegotiate(down.subscriber);
    }
    published.downs.clear();
  }

  function unpublish(p, published) {
    p.published.delete(published.cid);
    for (const stop of published.stops) stop();
    stopDowns(published);
    send(p, { case: "trackUnpublished", value: new lk.TrackUnpublishedResponse({ trackSid: published.info.sid }) });
    announce(p);
  }

  // ---- signalling ----------------------------------------------------------------------------

  function handleRequest(p, request) {
    const { case: kind, value } = request.message;
    switch (kind) {
      case "offer":
        return queue(p, () => handleOffer(p, value));
      case "trickle": {
        const candidate = JSON.parse(value.candidateInit);
        if (p.pc.remoteDescription) return p.pc.addIceCandidate(candidate).catch(() => undefined);
        p.pendingCandidates.push(candidate);
        return;
      }
      case "addTrack":
        return addTrack(p, value);
      case "mute":
        return setMuted(p, value.sid, value.muted, false);
      case "leave":
        return depart(p, lk.DisconnectReason.CLIENT_INITIATED);
      case "ping":
        return send(p, { case: "pong", value: BigInt(Date.now()) });
      case "pingReq":
        return send(p, { case: "pongResp", value: new lk.Pong({ lastPingTimestamp: value.timestamp, timestamp: BigInt(Date.now()) }) });
      default:
        // Layer, quality, subscription and metadata requests need nothing of this unit.
        return;
    }
  }

  function addTrack(p, request) {
    if (!p.canPublish) {
      send(p, {
        case: "requestResponse",
        value: new lk.RequestResponse({ reason: lk.RequestResponse_Reason.NOT_ALLOWED, message: "not allowed to publish" }),
      });
      return;
    }
    const info = new lk.TrackInfo({
      sid: sid("TR"),
      type: request.type,
      name: request.name,
      source: sourceOf(request.source, request.type),
      muted: request.muted,
      width: request.width,
      height: request.height,
      simulcast: request.layers.length > 1,
      disableDtx: request.disableDtx,
      layers: request.layers,
      mimeType: request.type === lk.TrackType.VIDEO ? "video/VP8" : "audio/opus",
      stream: request.stream,
    });
    p.published.set(request.cid, { cid: request.cid, info, mid: null, layers: new Map(), active: null, stops: [], receiver: null, downs: new Map(), packets: 0 });
    send(p, { case: "trackPublished", value: new lk.TrackPublishedResponse({ cid: request.cid, track: info }) });
    announce(p);
    for (const other of p.room.participants.values()) if (other !== p) renegotiate(other);
  }

  function setMuted(p, trackSid, muted, byUnit) {
    const published = [...p.published.values()].find((t) => t.info.sid === trackSid);
    if (!published || published.info.muted === muted) return false;
    published.info.muted = muted;
    if (byUnit) send(p, { case: "mute", value: new lk.MuteTrackRequest({ sid: trackSid, muted }) });
    announce(p);
    return true;
  }

  function depart(p, reason) {
    if (p.state === GONE) return;
    clearTimeout(p.departure);
    p.state = GONE;
    for (const other of p.room.participants.values()) for (const published of other.published.values()) published.downs.delete(p.sid);
    for (const published of p.published.values()) {
      for (const stop of published.stops) stop();
      stopDowns(published);
    }
    p.room.participants.delete(p.sid);
    p.room.speakers.delete(p.sid);
    announce(p);
    if (reason !== lk.DisconnectReason.CLIENT_INITIATED) {
      send(p, { case: "leave", value: new lk.LeaveRequest({ reason, action: lk.LeaveRequest_Action.DISCONNECT }) });
    }
    const ws = p.ws;
    p.ws = null;
    ws?.close(1000, "participant left");
    p.pc.close().catch(() => undefined);
    if (p.room.participants.size === 0) rooms.delete(p.room.name);
    log(`${p.identity}: left (${lk.DisconnectReason[reason] ?? reason})`);
  }

  function attachSocket(p, ws) {
    p.ws = ws;
    clearTimeout(p.departure);
    ws.on("message", (data, isBinary) => {
      if (p.ws !== ws) return;
      let request;
      try {
        request = isBinary ? lk.SignalRequest.fromBinary(new Uint8Array(data)) : lk.SignalRequest.fromJsonString(data.toString());
      } catch {
        ws.close(1003, "unreadable signal request");
        return;
      }
      if (!request.message?.case) return;
      Promise.resolve()
        .then(() => handleRequest(p, request))
        .catch((error) => log(`${p.identity}: ${error?.stack ?? error}`));
    });
    ws.on("close", () => {
      if (p.ws !== ws) return;
      p.ws = null;
      // The client may resume on a new socket; until then its media keeps flowing.
      p.departure = setTimeout(() => depart(p, lk.DisconnectReason.SIGNAL_CLOSE), departureMs);
    });
  }

  function join(ws, grant, joinRequest) {
    const room = roomOf(grant.room);
    // A second session under the same identity replaces the first, as a full reconnect does.
    for (const other of [...room.participants.values()]) {
      if (other.identity === grant.identity) depart(other, lk.DisconnectReason.DUPLICATE_IDENTITY);
    }
    const settings = joinRequest.connectionSettings;
    const p = {
      sid: sid("PA"),
      identity: grant.identity,
      name: grant.name,
      room,
      ws: null,
      state: ACTIVE,
      joinedAt: Math.floor(Date.now() / 1000),
      version: 1,
      canPublish: grant.canPublish,
      canSubscribe: grant.canSubscribe,
      autoSubscribe: settings ? settings.autoSubscribe : true,
      published: new Map(), // cid → published track
      downByMid: new Map(), // mid → another's track sent to this client
      free: new Set(), // receive-only mids not carrying anything yet
      spent: new Set(), // mids that carried a track once; never reused
      watched: new WeakSet(), // transceivers the client sends on, listened to
      pendingCandidates: [],
      chain: Promise.resolve(),
      loudness: 0,
      audioLevelId: undefined,
      departure: undefined,
    };
    p.pc = createPeer(p);
    const others = [...room.participants.values()];
    room.participants.set(p.sid, p);
    attachSocket(p, ws);
    send(p, {
      case: "join",
      value: new lk.JoinResponse({
        room: roomInfo(room),
        participant: infoOf(p),
        otherParticipants: others.map(infoOf),
        serverVersion: "1.0.0",
        serverInfo: serverInfo(),
        pingInterval: PING_INTERVAL_S,
        pingTimeout: PING_TIMEOUT_S,
        subscriberPrimary: false,
      }),
    });
    broadcast(room, { case: "update", value: new lk.ParticipantUpdate({ participants: [infoOf(p)] }) }, p);
    if (joinRequest.publisherOffer) queue(p, () => handleOffer(p, joinRequest.publisherOffer));
    log(`${p.identity}: joined ${room.name}`);
  }

  function resume(ws, grant, participantSid) {
    const p = rooms.get(grant.room)?.participants.get(participantSid);
    if (!p || p.identity !== grant.identity) {
      // Nothing to resume: the client starts over with a full join.
      const leave = new lk.LeaveRequest({ reason: lk.DisconnectReason.STATE_MISMATCH, action: lk.LeaveRequest_Action.RECONNECT });
      ws.send(new lk.SignalResponse({ message: { case: "leave", value: leave } }).toBinary());
      ws.close(1000, "unknown participant");
      return;
    }
    p.ws?.close(1000, "replaced");
    attachSocket(p, ws);
    send(p, { case: "reconnect", value: new lk.ReconnectResponse({ serverInfo: serverInfo() }) });
    log(`${p.identity}: resumed`);
  }

  // ---- HTTP and WebSocket --------------------------------------------------------------------

  function readJoin(url) {
    const params = url.searchParams;
    const grant = verifyRoomToken(params.get("access_token"), { apiKey, apiSecret });
    const wrapped = params.get("join_request");
    if (!wrapped) throw new TokenError("join request missing");
    const outer = lk.WrappedJoinRequest.fromBinary(Buffer.from(wrapped, "base64url"));
    const bytes = outer.compression === lk.WrappedJoinRequest_Compression.GZIP ? gunzipSync(outer.joinRequest) : outer.joinRequest;
    return { grant, request: lk.JoinRequest.fromBinary(new Uint8Array(bytes)) };
  }

  const http = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    if (url.pathname === "/rtc/v1/validate" || url.pathname === "/rtc/validate") {
      try {
        verifyRoomToken(url.searchParams.get("access_token"), { apiKey, apiSecret });
        res.writeHead(200, { "content-type": "text/plain", ...CORS }).end("success");
      } catch (error) {
        res.writeHead(401, { "content-type": "text/plain", ...CORS }).end(error instanceof TokenError ? error.message : "invalid request");
      }
      return;
    }
    res.writeHead(404, { "content-type": "text/plain" }).end("not found");
  });
  const wss = new WebSocketServer({ noServer: true });
  http.on("upgrade", (req, socket, head) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const reject = (status, text) => socket.end(`HTTP/1.1 ${status} ${text}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`);
    if (url.pathname !== "/rtc/v1") return reject(404, "Not Found");
    let joined;
    try {
      joined = readJoin(url);
    } catch (error) {
      return reject(401, "Unauthorized");
    }
    const { grant, request } = joined;
    const refuse = refusals.get(grant.identity) ?? 0;
    attempts.push({ identity: grant.identity, reconnect: request.reconnect, refused: refuse > 0 });
    if (refuse > 0) {
      refusals.set(grant.identity, refuse - 1);
      return reject(503, "Service Unavailable");
    }
    wss.handleUpgrade(req, socket, head, (ws) => {
      if (request.reconnect && request.participantSid) resume(ws, grant, request.participantSid);
      else join(ws, grant, request);
    });
  });
  await new Promise((resolve, reject) => {
    http.once("error", reject);
    http.listen(port, "127.0.0.1", resolve);
  });

  // Speaker updates from the audio levels the clients put on their packets.
  const speakerTimer = setInterval(() => {
    for (const room of rooms.values()) {
      const now = new Set();
      for (const p of room.participants.values()) {
        if (p.loudness > 0.3) now.add(p.sid);
        p.loudness = 0;
      }
      const changed = now.size !== room.speakers.size || [...now].some((s) => !room.speakers.has(s));
      if (!changed) continue;
      const speakers = [...new Set([...now, ...room.speakers])].map((s) => new lk.SpeakerInfo({ sid: s, level: now.has(s) ? 1 : 0, active: now.has(s) }));
      room.speakers = now;
      broadcast(room, { case: "speakersChanged", value: new lk.SpeakersChanged({ speakers }) });
    }
  }, SPEAKER_TICK_MS);

  // Receiver estimates, so that publishers' bandwidth estimates leave the lowest layers.
  const estimateTimer = setInterval(() => {
    for (const room of rooms.values()) {
      for (const p of room.participants.values()) {
        for (const published of p.published.values()) {
          const ssrcs = [...published.layers.values()].map((layer) => layer.ssrc).filter((ssrc) => ssrc !== undefined);
          if (published.info.type !== lk.TrackType.VIDEO || !published.receiver || ssrcs.length === 0) continue;
          const feedback = new ReceiverEstimatedMaxBitrate({ senderSsrc: published.receiver.rtcpSsrc, mediaSsrc: 0, ssrcNum: ssrcs.length, ssrcFeedbacks: ssrcs, ...ESTIMATE });
          published.receiver.dtlsTransport?.sendRtcp([new RtcpPayloadSpecificFeedback({ feedback })]).catch(() => undefined);
        }
      }
    }
  }, 1_000);

  const address = http.address();
  const boundPort = typeof address === "object" && address ? address.port : port;
  const find = (identity) => {
    for (const room of rooms.values()) for (const p of room.participants.values()) if (p.identity === identity) return p;
    return null;
  };

  return {
    url: `ws://127.0.0.1:${boundPort}`,
    port: boundPort,
    /** Every signalling connection so far, refused ones included. */
    attempts: () => attempts.map((a) => ({ ...a })),
    participants: (roomName) =>
      [...(rooms.get(roomName)?.participants.values() ?? [])].map((p) => ({
        identity: p.identity,
        sid: p.sid,
        speaking: p.room.speakers.has(p.sid),
        tracks: [...p.published.values()].map((t) => ({
          sid: t.info.sid,
          source: lk.TrackSource[t.info.source],
          muted: t.info.muted,
          receiving: t.active !== null,
          layers: [...t.layers.keys()].map((track) => track.rid ?? ""),
          packets: t.packets,
          forwarded: [...t.downs.values()].map((d) => d.packets),
        })),
      })),
    /** A moderator mute: the unit mutes the track and tells its publisher. */
    muteTrack(identity, source = "MICROPHONE", muted = true) {
      const p = find(identity);
      const published = p && [...p.published.values()].find((t) => lk.TrackSource[t.info.source] === source);
      return published ? setMuted(p, published.info.sid, muted, true) : false;
    },
    /** Drops the identity's signalling socket; its next `refuse` connections are turned away. */
    dropSignal(identity, { refuse = 0 } = {}) {
      if (refuse > 0) refusals.set(identity, refuse);
      const p = find(identity);
      if (!p?.ws) return false;
      p.ws.terminate();
      return true;
    },
    /** Stops or restarts forwarding media; signalling goes on. */
    setForwarding(on) {
      forwardingOff = !on;
    },
    async close() {
      clearInterval(speakerTimer);
      clearInterval(estimateTimer);
      for (const room of [...rooms.values()]) for (const p of [...room.participants.values()]) depart(p, lk.DisconnectReason.SERVER_SHUTDOWN);
      for (const client of wss.clients) client.terminate();
      await new Promise((resolve) => http.close(() => resolve()));
    },
  };
}
