// The log browser's filter language: comparisons of a record's field with a quoted value,
// joined by AND, for example  activityName = 'kick' AND timestamp > '2026-01-01'.
// Times compare as times when both sides read as one, else as text.
import { HttpError } from "../http.mjs";

// One clause, read where the last one ended; an AND between quotes is part of the value.
const CLAUSE = /\s*([A-Za-z_][A-Za-z0-9_.]*)\s*(=|!=|>=|<=|>|<|~)\s*'((?:[^']|'')*)'\s*/y;
const JOIN = /AND\b/iy;

export function parseFilter(text) {
  const source = typeof text === "string" ? text.trim() : "";
  if (!source) return () => true;
  const clauses = [];
  let at = 0;
  for (;;) {
    CLAUSE.lastIndex = at;
    const match = CLAUSE.exec(source);
    if (!match) throw new HttpError(400, `Could not read the filter near "${source.slice(at).trim().slice(0, 40)}"`);
    clauses.push({ field: match[1], op: match[2], value: match[3].replace(/''/g, "'") });
    at = CLAUSE.lastIndex;
    if (at >= source.length) break;
    JOIN.lastIndex = at;
    if (!JOIN.exec(source)) throw new HttpError(400, `Could not read the filter near "${source.slice(at).trim().slice(0, 40)}"`);
    at = JOIN.lastIndex;
  }
  return (record) => clauses.every((clause) => holds(fieldOf(record, clause.field), clause.op, clause.value));
}

function fieldOf(record, path) {
  let value = record;
  for (const part of path.split(".")) value = value === null || typeof value !== "object" ? undefined : value[part];
  return value;
}

function holds(actual, op, wanted) {
  if (actual === undefined || actual === null) return op === "!=";
  const text = String(actual);
  if (op === "~") return text.toLowerCase().includes(wanted.toLowerCase());
  const a = Date.parse(text);
  const b = Date.parse(wanted);
  const order = !Number.isNaN(a) && !Number.isNaN(b) && !/^\d+$/.test(wanted) ? Math.sign(a - b) : text < wanted ? -1 : text > wanted ? 1 : 0;
  switch (op) {
    case "=":
      return order === 0;
    case "!=":
      return order !== 0;
    case ">":
      return order > 0;
    case "<":
      return order < 0;
    case ">=":
      return order >= 0;
    default:
      return order <= 0;
  }
}
