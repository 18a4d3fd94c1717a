// Just enough of multipart/form-data for uploads: the parts with their names, file names,
// types and bytes.
import { HttpError } from "../http.mjs";

function boundaryOf(contentType) {
  const match = /boundary=(?:"([^"]+)"|([^;\s]+))/i.exec(contentType ?? "");
  if (!/^multipart\/form-data/i.test(contentType ?? "") || !match) throw new HttpError(400, "Expected multipart form data");
  return match[1] ?? match[2];
}

function parseHeaders(text) {
  const headers = {};
  for (const line of text.split("\r\n")) {
    const colon = line.indexOf(":");
    if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  return headers;
}

function dispositionValue(disposition, key) {
  const match = new RegExp(`(?:^|;)\\s*${key}="([^"]*)"`, "i").exec(disposition ?? "");
  return match ? match[1] : null;
}

export function parseMultipart(raw, contentType) {
  const delimiter = Buffer.from(`--${boundaryOf(contentType)}`);
  const parts = [];
  let start = raw.indexOf(delimiter);
  if (start < 0) throw new HttpError(400, "Malformed multipart body");
  for (;;) {
    start += delimiter.length;
    if (raw.subarray(start, start + 2).toString() === "--") break;
    const headerEnd = raw.indexOf("\r\n\r\n", start);
    const next = raw.indexOf(delimiter, start);
    if (headerEnd < 0 || next < 0 || headerEnd > next) throw new HttpError(400, "Malformed multipart body");
    const headers = parseHeaders(raw.subarray(start + 2, headerEnd).toString("utf8"));
    // The part's bytes end before the CRLF that precedes the next delimiter.
    const data = raw.subarray(headerEnd + 4, next - 2);
    parts.push({
      name: dispositionValue(headers["content-disposition"], "name"),
      filename: dispositionValue(headers["content-disposition"], "filename"),
      type: (headers["content-type"] ?? "application/octet-stream").toLowerCase(),
      data,
    });
    start = next;
  }
  return parts;
}
