// Under the desktop host the page holds no private keys: the host seals and signs.
import { beforeEach, expect, test, vi } from "vitest";

const host = await vi.hoisted(async () => (await import("../../identity/testing/fakeHost")).createFakeHost());
const relay = vi.hoisted(() => ({ sendRelayDm: vi.fn() }));
vi.mock("./relayApi", () => relay);

import nacl from "tweetnacl";
import { useAppStore } from "../../core/store/appStore";
import { base64ToBytes, bytesToBase64, utf8Text } from "../../identity";
import { boxPair, RFC8032_PKCS8 } from "../../identity/testing/keys";
import { dmRef } from "./format";
import { transmitDm } from "./dmSend";

const me = boxPair(3);
const friend = boxPair(4);

beforeEach(() => {
  host.reset();
  host.boxKey = me.secretKey;
  host.signingKey = RFC8032_PKCS8;
  useAppStore.getState().setFriends([
    {
      publicKey: "fk",
      username: "fay",
      pfp: "",
      encryptionPublicKey: bytesToBase64(friend.publicKey),
      relayServerUrl: "https://relay",
      since: "",
      safetyNumberVerified: false,
      crossServerKeyMismatch: false,
    },
  ]);
  relay.sendRelayDm.mockImplementation(async (_url, post) => ({ id: 7, ...post }));
});

test("the host's encrypt_dm and sign_payload make the envelope and the signature the relay gets", async () => {
  const entry = await transmitDm({ publicKey: "me-key" }, "fk", { t: "msg", body: "over the host" });
  expect(host.commands()).toEqual(["encrypt_dm", "sign_payload"]);
  const post = relay.sendRelayDm.mock.calls[0]![1];
  expect(host.calls[1]!.args).toEqual({ payload: `dm:fk:${post.timestamp}:${post.content}` });
  expect(post.signature).toMatch(/^[A-Za-z0-9_-]{86}$/);
  // The friend opens what the host sealed.
  const envelope = base64ToBytes(post.content);
  const opened = nacl.box.open(envelope.subarray(24), envelope.subarray(0, 24), me.publicKey, friend.secretKey);
  expect(utf8Text(opened!).trimEnd()).toBe('lm1:{"t":"msg","body":"over the host","from":"me-key"}');
  expect(entry).toMatchObject({ id: 7, ref: dmRef(post.content) });
});
