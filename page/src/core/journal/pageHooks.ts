// Page-wide diagnostics: uncaught errors, console warnings, visibility, network, devices,
// long tasks and memory, all recorded through one journal client.
import type { JournalClient } from "./createJournal";
import { errorInfo, markClean, redactText, sanitize } from "./redact";

const REPORT_MS = 30_000;
const CONTEXT_DELAY_MS = 3_000;
const FREEZE_MS = 1_000;
const MIB = 1_048_576;

interface NetworkInformationLike extends EventTarget {
  type?: string;
  effectiveType?: string;
  rtt?: number;
  downlink?: number;
}

type NavigatorExtras = Navigator & { connection?: NetworkInformationLike; deviceMemory?: number };
type PerformanceExtras = Performance & { memory?: { usedJSHeapSize: number; jsHeapSizeLimit: number } };

export function consoleText(args: unknown[]): string {
  const parts = args.map((arg) => {
    if (typeof arg === "string") return arg;
    if (arg instanceof Error) return `${arg.name}: ${arg.message}`;
    try {
      return JSON.stringify(sanitize(arg)) ?? String(arg);
    } catch {
      try {
        return String(arg);
      } catch {
        return "[unprintable]";
      }
    }
  });
  return redactText(parts.join(" "), 500);
}

function wrapConsole(client: JournalClient, target: Console) {
  let logging = false;
  for (const level of ["warn", "error"] as const) {
    const original = target[level].bind(target);
    target[level] = (...args: unknown[]) => {
      if (!logging) {
        logging = true;
        try {
          client.log(level, `console.${level}`, markClean({ msg: consoleText(args) }));
        } catch {
          // Logging must never break the caller's console.
        } finally {
          logging = false;
        }
      }
      original(...args);
    };
  }
}

function deviceCounts(devices: MediaDeviceInfo[]) {
  const count = (kind: MediaDeviceKind) => devices.filter((device) => device.kind === kind).length;
  return { audioinput: count("audioinput"), audiooutput: count("audiooutput"), videoinput: count("videoinput") };
}

function gpuStrings(doc: Document): { vendor: string; renderer: string } | undefined {
  try {
    const gl = doc.createElement("canvas").getContext("webgl") as WebGLRenderingContext | null;
    const info = gl?.getExtension("WEBGL_debug_renderer_info");
    if (!gl || !info) return undefined;
    return {
      vendor: String(gl.getParameter(info.UNMASKED_VENDOR_WEBGL)),
      renderer: String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)),
    };
  } catch {
    return undefined;
  }
}

async function contextData(win: Window): Promise<Record<string, unknown>> {
  const nav = win.navigator as NavigatorExtras;
  const data: Record<string, unknown> = {
    userAgent: nav.userAgent,
    cores: nav.hardwareConcurrency,
    deviceMemoryGb: nav.deviceMemory,
    screen: { w: win.screen?.width, h: win.screen?.height, dpr: win.devicePixelRatio },
  };
  const gpu = gpuStrings(win.document);
  if (gpu) data.gpu = gpu;
  try {
    const devices = await nav.mediaDevices?.enumerateDevices();
    if (devices) {
      const labels = (kind: MediaDeviceKind) =>
        devices.filter((device) => device.kind === kind).map((device) => redactText(device.label));
      data.devices = {
        audioinput: labels("audioinput"),
        audiooutput: devices.filter((device) => device.kind === "audiooutput").length,
        videoinput: labels("videoinput"),
      };
    }
  } catch {
    // The device list cannot be read here: the entry goes without it.
  }
  return data;
}

export function installPageHooks(client: JournalClient, win: Window & typeof globalThis = window): void {
  const doc = win.document;
  const nav = win.navigator as NavigatorExtras;

  win.addEventListener("error", (event) => {
    // Failed resource loads are plain events, not script errors.
    if (!(event instanceof win.ErrorEvent)) return;
    const message = String(event.message ?? "");
    const data = {
      ...errorInfo(event.error ?? message),
      message: redactText(message),
      source: redactText(event.filename ?? "", 120),
      line: event.lineno,
      col: event.colno,
    };
    client.error("js.error", markClean(data));
  });
  win.addEventListener("unhandledrejection", (event) => {
    client.error("js.unhandled_rejection", errorInfo(event.reason));
  });

  wrapConsole(client, win.console);

  doc.addEventListener("visibilitychange", () => client.info("app.visibility", { state: doc.visibilityState }));
  win.addEventListener("focus", () => client.debug("app.focus"));
  win.addEventListener("blur", () => client.debug("app.blur"));
  win.addEventListener("online", () => client.info("net.online"));
  win.addEventListener("offline", () => client.warn("net.offline"));
  win.addEventListener("pagehide", () => {
    client.info("app.pagehide");
    void client.flush();
  });

  const connection = nav.connection;
  if (connection) {
    const report = () =>
      client.info("net.connection", {
        type: connection.type,
        effectiveType: connection.effectiveType,
        rttMs: connection.rtt,
        downlinkMbps: connection.downlink,
      });
    report();
    connection.addEventListener?.("change", report);
  }

  const media = nav.mediaDevices;
  if (media && typeof media.addEventListener === "function") {
    media.addEventListener("devicechange", () => {
      media
        .enumerateDevices()
        .then((devices) => client.info("media.devicechange", deviceCounts(devices)))
        .catch(() => undefined);
    });
  }

  const longTasks = { count: 0, totalMs: 0, maxMs: 0 };
  const Observer = (win as Window & { PerformanceObserver?: typeof PerformanceObserver }).PerformanceObserver;
  if (Observer && Observer.supportedEntryTypes?.includes("longtask")) {
    try {
      new Observer((list) => {
        for (const entry of list.getEntries()) {
          longTasks.count += 1;
          longTasks.totalMs += entry.duration;
          longTasks.maxMs = Math.max(longTasks.maxMs, entry.duration);
          if (entry.duration >= FREEZE_MS) client.warn("app.freeze", { ms: Math.round(entry.duration) });
        }
      }).observe({ type: "longtask", buffered: false });
    } catch {
      // Long tasks are not observable in this engine.
    }
  }

  setInterval(() => {
    const memory = (win.performance as PerformanceExtras | undefined)?.memory;
    if (memory) {
      client.debug("app.mem", {
        jsHeapMb: Math.round(memory.usedJSHeapSize / MIB),
        jsHeapLimitMb: Math.round(memory.jsHeapSizeLimit / MIB),
      });
    }
    if (longTasks.count > 0) {
      client.info("app.longtasks", {
        count: longTasks.count,
        totalMs: Math.round(longTasks.totalMs),
        maxMs: Math.round(longTasks.maxMs),
      });
      longTasks.count = 0;
      longTasks.totalMs = 0;
      longTasks.maxMs = 0;
    }
  }, REPORT_MS);

  client.info("app.page_load", { visibility: doc.visibilityState, online: nav.onLine });
  setTimeout(() => {
    void contextData(win).then((data) => client.info("app.context", data));
  }, CONTEXT_DELAY_MS);
}
