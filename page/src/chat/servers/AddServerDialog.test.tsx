import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { sampleIdentity } from "../../identity/testing/identities";
import { AddServerDialog } from "./AddServerDialog";
import { KickedDialog } from "./ServerStateDialogs";
import { installFakeServer } from "./testing/fakeServer";
import { newProbe, TestIdentityProvider } from "./testing/identityProvider";

const URL_TYPED = "chat.example.org/";
const S = "https://chat.example.org";

let probe = newProbe();
const onClose = vi.fn();

function show() {
  render(
    <TestIdentityProvider identity={{ ...sampleIdentity(), servers: [] }} probe={probe}>
      <AddServerDialog open onClose={onClose} />
    </TestIdentityProvider>,
  );
}

const fill = (name: string, address: string) => {
  fireEvent.change(screen.getByPlaceholderText("Server name..."), { target: { value: name } });
  fireEvent.change(screen.getByPlaceholderText("chat.example.org or 192.168.1.10:4000"), { target: { value: address } });
};
const settle = () => act(async () => {
  for (let i = 0; i < 20; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
});

beforeEach(() => {
  probe = newProbe();
  onClose.mockReset();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

it("enables Add Server only with both fields filled", () => {
  installFakeServer(S, {});
  show();
  const button = screen.getByRole("button", { name: "Add Server" }) as HTMLButtonElement;
  expect(button.disabled).toBe(true);
  fill("Chat", "   ");
  expect(button.disabled).toBe(true);
  fill("Chat", URL_TYPED);
  expect(button.disabled).toBe(false);
});

it("sends a signed join and adds the server", async () => {
  const server = installFakeServer(S, { "POST /join": () => ({ body: { status: "active" } }) });
  show();
  fill(" Chat ", URL_TYPED);
  fireEvent.click(screen.getByRole("button", { name: "Add Server" }));
  await settle();
  const body = JSON.parse(String(server.fetchMock.mock.calls[0]![1]!.body));
  expect(body).toMatchObject({ publicKey: sampleIdentity().publicKey, username: "ana" });
  expect(body.signature).toMatch(/^[A-Za-z0-9_-]{86}$/);
  expect(Date.parse(body.timestamp)).not.toBeNaN();
  expect(probe.calls).toEqual([`add ${S}`]);
  expect(probe.servers()[0]!.name).toBe("Chat");
  expect(onClose).toHaveBeenCalled();
});

it("asks for the owner token when the server has no owner, then claims it", async () => {
  let withToken: unknown;
  installFakeServer(S, {
    "POST /join": (init) => {
      const body = JSON.parse(String(init?.body));
      if (body.ownerToken === undefined) return { body: { requiresToken: true } };
      withToken = body.ownerToken;
      return body.ownerToken === "secret" ? { body: { status: "active" } } : { status: 403, body: {} };
    },
  });
  show();
  fill("Chat", URL_TYPED);
  fireEvent.click(screen.getByRole("button", { name: "Add Server" }));
  await settle();
  expect(screen.getByText("Owner Token Required")).toBeTruthy();
  expect(probe.calls).toEqual([]);
  fireEvent.change(screen.getByPlaceholderText("Owner token..."), { target: { value: " wrong " } });
  fireEvent.click(screen.getByRole("button", { name: "Claim Ownership" }));
  await settle();
  expect(withToken).toBe("wrong");
  expect(screen.getByRole("alert").textContent).toBe("Invalid token.");
  fireEvent.change(screen.getByPlaceholderText("Owner token..."), { target: { value: "secret" } });
  fireEvent.keyDown(screen.getByPlaceholderText("Owner token..."), { key: "Enter" });
  await settle();
  expect(probe.calls).toEqual([`add ${S}`]);
});

it("adds a pending entry and says the request was sent", async () => {
  installFakeServer(S, { "POST /join": () => ({ body: { status: "awaiting_to_join" } }) });
  show();
  fill("Chat", URL_TYPED);
  fireEvent.click(screen.getByRole("button", { name: "Add Server" }));
  await settle();
  expect(screen.getByText("You've been added to the waiting list for Chat. An owner must approve your request.")).toBeTruthy();
  expect(probe.calls).toEqual([`add ${S} pending`]);
  fireEvent.click(screen.getByRole("button", { name: "Got it" }));
  expect(onClose).toHaveBeenCalled();
});

it.each([
  ["an unreachable server", () => "fail" as const, "Could not reach the server. Check the address and try again."],
  ["a refusal with a text", () => ({ status: 403, body: { error: "Invite only" } }), "Invite only"],
  ["a refusal without one", () => ({ status: 500, body: {} }), "Could not join server."],
])("shows %s and keeps the step", async (_name, route, text) => {
  installFakeServer(S, { "POST /join": route });
  show();
  fill("Chat", URL_TYPED);
  fireEvent.click(screen.getByRole("button", { name: "Add Server" }));
  await settle();
  expect(screen.getByRole("alert").textContent).toBe(text);
  expect(screen.getByText("Add a Server")).toBeTruthy();
  expect(probe.calls).toEqual([]);
});

it("refuses an address that is not one", async () => {
  const server = installFakeServer(S, {});
  show();
  fill("Chat", "bad host");
  fireEvent.click(screen.getByRole("button", { name: "Add Server" }));
  expect(screen.getByRole("alert").textContent).toBe("Invalid server address.");
  expect(server.fetchMock).not.toHaveBeenCalled();
});

it("leaves a kicked entry kicked when rejoining is answered 429", async () => {
  installFakeServer(S, { "POST /join": () => ({ status: 429, body: {} }) });
  const entry = { id: "k", name: "Chat", url: S, kicked: true };
  render(
    <TestIdentityProvider identity={{ ...sampleIdentity(), servers: [entry] }} probe={probe}>
      <KickedDialog entry={entry} onClose={onClose} onOpenServer={() => {}} />
    </TestIdentityProvider>,
  );
  fireEvent.click(screen.getByRole("button", { name: "Request to rejoin" }));
  await settle();
  expect(screen.getByRole("alert").textContent).toBe("You're sending requests too quickly — wait a few minutes and try again.");
  expect(probe.calls).toEqual([]);
});

it.each(["chat.example.org", "https://CHAT.example.org/", " https://chat.example.org:443 "])(
  "refuses a server already in the list, written as %j, without asking it",
  async (typed) => {
    const server = installFakeServer(S, { "POST /join": () => ({ body: { status: "active" } }) });
    render(
      <TestIdentityProvider identity={{ ...sampleIdentity(), servers: [{ id: "x", name: "Chat", url: S }] }} probe={probe}>
        <AddServerDialog open onClose={onClose} />
      </TestIdentityProvider>,
    );
    fill("Again", typed);
    fireEvent.click(screen.getByRole("button", { name: "Add Server" }));
    await settle();
    expect(screen.getByText("This server is already in your list.")).toBeTruthy();
    expect(server.fetchMock).not.toHaveBeenCalled();
    expect(probe.calls).toEqual([]);
  },
);
