// Writes the room protocol's message definitions as .proto text for protoc, read from the
// generated code of the protocol package the page depends on: every message reachable from the
// signalling envelopes, with its fields' numbers, types, oneofs and enums as the package has them.
//   node extract_proto.mjs <page/node_modules> <out dir>
import { createRequire } from "node:module";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [modules, outDir] = process.argv.slice(2);
if (!modules || !outDir) {
  console.error("usage: extract_proto.mjs <node_modules> <out dir>");
  process.exit(2);
}
const require = createRequire(join(modules, "noop.js"));
const lk = await import(pathToFileURL(require.resolve("@livekit/protocol")).href);
const { proto3 } = await import(pathToFileURL(require.resolve("@bufbuild/protobuf")).href);

const ROOTS = ["SignalRequest", "SignalResponse", "WrappedJoinRequest", "JoinRequest"];
const SCALARS = { 1: "double", 2: "float", 3: "int64", 4: "uint64", 5: "int32", 6: "fixed64", 7: "fixed32", 8: "bool", 9: "string", 12: "bytes", 13: "uint32", 15: "sfixed32", 16: "sfixed64", 17: "sint32", 18: "sint64" };
const WELL_KNOWN = {
  "google.protobuf.Timestamp": "google/protobuf/timestamp.proto",
  "google.protobuf.Duration": "google/protobuf/duration.proto",
  "google.protobuf.Struct": "google/protobuf/struct.proto",
  "google.protobuf.Value": "google/protobuf/struct.proto",
  "google.protobuf.ListValue": "google/protobuf/struct.proto",
  "google.protobuf.Any": "google/protobuf/any.proto",
  "google.protobuf.Empty": "google/protobuf/empty.proto",
};

// Every message and enum the package exports, by full name, so that a nested type's parent is found.
const known = new Map();
for (const value of Object.values(lk)) {
  if (typeof value === "function" && typeof value.typeName === "string" && value.fields) known.set(value.typeName, { kind: "message", type: value });
  else if (value && typeof value === "object") {
    let enumType;
    try {
      enumType = proto3.getEnumType(value);
    } catch {
      continue;
    }
    if (enumType?.typeName) known.set(enumType.typeName, { kind: "enum", type: enumType });
  }
}

const wanted = new Map(); // typeName → {kind, type}
const imports = new Set();
function want(kind, type) {
  const name = type.typeName;
  if (WELL_KNOWN[name]) return imports.add(WELL_KNOWN[name]);
  if (name.startsWith("google.")) throw new Error(`no import known for ${name}`);
  if (wanted.has(name)) return;
  wanted.set(name, { kind, type });
  // A nested type needs its parent message.
  const parent = name.slice(0, name.lastIndexOf("."));
  if (known.get(parent)?.kind === "message") want("message", known.get(parent).type);
  if (kind !== "message") return;
  for (const field of type.fields.list()) {
    if (field.kind === "message") want("message", field.T);
    if (field.kind === "enum") want("enum", field.T);
    if (field.kind === "map" && field.V.kind === "message") want("message", field.V.T);
    if (field.kind === "map" && field.V.kind === "enum") want("enum", field.V.T);
  }
}
for (const root of ROOTS) {
  if (!lk[root]?.fields) throw new Error(`the protocol package has no message ${root}`);
  want("message", lk[root]);
}

const parentOf = (name) => {
  const parent = name.slice(0, name.lastIndexOf("."));
  return wanted.get(parent)?.kind === "message" ? parent : null;
};
const packages = new Set();
const packageOf = (name) => {
  let top = name;
  while (parentOf(top)) top = parentOf(top);
  return top.slice(0, top.lastIndexOf("."));
};
for (const name of wanted.keys()) packages.add(packageOf(name));
if (packages.size !== 1) throw new Error(`messages from several packages: ${[...packages].join(", ")}`);
const pkg = [...packages][0];

const ref = (type) => `.${type.typeName}`;
function typeOf(field) {
  if (field.kind === "scalar") return SCALARS[field.T] ?? fail(`scalar type ${field.T} of ${field.name}`);
  if (field.kind === "enum" || field.kind === "message") return ref(field.T);
  throw new Error(`field kind ${field.kind}`);
}
function fail(what) {
  throw new Error(`unknown ${what}`);
}
function fieldLine(field) {
  if (field.kind === "map") {
    const value = field.V.kind === "scalar" ? SCALARS[field.V.T] : ref(field.V.T);
    return `map<${SCALARS[field.K]}, ${value}> ${field.name} = ${field.no};`;
  }
  const label = field.repeated ? "repeated " : field.opt ? "optional " : "";
  const packed = field.repeated && field.kind !== "message" && field.packed === false ? " [packed = false]" : "";
  return `${label}${typeOf(field)} ${field.name} = ${field.no}${packed};`;
}

function emit(name, indent) {
  const { kind, type } = wanted.get(name);
  const short = name.slice(name.lastIndexOf(".") + 1);
  const pad = "  ".repeat(indent);
  const out = [];
  if (kind === "enum") {
    out.push(`${pad}enum ${short} {`);
    if (type.values.some((v, i) => type.values.findIndex((w) => w.no === v.no) !== i)) out.push(`${pad}  option allow_alias = true;`);
    for (const v of type.values) out.push(`${pad}  ${v.name} = ${v.no};`);
    out.push(`${pad}}`);
    return out;
  }
  out.push(`${pad}message ${short} {`);
  for (const child of wanted.keys()) if (parentOf(child) === name) out.push(...emit(child, indent + 1));
  const oneofs = new Map();
  for (const field of type.fields.list()) {
    if (field.oneof) {
      if (!oneofs.has(field.oneof.name)) {
        oneofs.set(field.oneof.name, []);
        out.push(`__ONEOF__${field.oneof.name}`);
      }
      oneofs.get(field.oneof.name).push(field);
    } else out.push(`${pad}  ${fieldLine(field)}`);
  }
  out.push(`${pad}}`);
  return out.flatMap((line) => {
    if (!line.startsWith("__ONEOF__")) return [line];
    const oneof = line.slice(9);
    return [`${pad}  oneof ${oneof} {`, ...oneofs.get(oneof).map((f) => `${pad}    ${fieldLine(f)}`), `${pad}  }`];
  });
}

const lines = [
  "// Generated from the protocol package's code; do not edit.",
  'syntax = "proto3";',
  `package ${pkg};`,
  ...[...imports].sort().map((file) => `import "${file}";`),
  "",
];
for (const name of [...wanted.keys()].sort()) if (!parentOf(name)) lines.push(...emit(name, 0), "");
mkdirSync(outDir, { recursive: true });
writeFileSync(join(outDir, "room_protocol.proto"), lines.join("\n"));
