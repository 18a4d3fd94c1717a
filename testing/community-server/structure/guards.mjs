import { HttpError } from "../http.mjs";

export function requireMember(model, key) {
  const member = model.members.get(key);
  if (!member) throw new HttpError(403, "You are not a member of this server");
  return member;
}

export function requirePermission(model, key, permission) {
  requireMember(model, key);
  if (!model.hasPermission(key, permission)) throw new HttpError(403, "Missing permission");
}

export function requireChannel(model, key, id) {
  const channel = model.liveChannel(id);
  if (!channel || !model.canSee(key, channel)) throw new HttpError(404, "Channel not found");
  return channel;
}

export function requireText(value, what, max = 100) {
  if (typeof value !== "string" || !value.trim()) throw new HttpError(400, `${what} is required`);
  if (value.trim().length > max) throw new HttpError(400, `${what} is too long`);
  return value.trim();
}
