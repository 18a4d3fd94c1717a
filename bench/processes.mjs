// A program and the processes it started, seen from /proc: the web view's helpers are the UI
// process's descendants.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// `pid` and every process below it.
export function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) for (const [child, parent] of parents) if (parent === tree[i]) tree.push(child);
  return tree;
}

// The sum of one field ("VmRSS" of status, "Pss" of smaps_rollup) over the tree, in KiB.
function treeSum(pid, file, field) {
  let total = 0;
  for (const p of descendants(pid)) {
    try {
      total += Number(new RegExp(`^${field}:\\s+(\\d+)`, "m").exec(readFileSync(`/proc/${p}/${file}`, "utf8"))[1]);
    } catch {}
  }
  return total;
}
export const treeRss = (pid) => treeSum(pid, "status", "VmRSS");
// Proportional set size: pages shared between the processes are counted once in the sum.
export const treePss = (pid) => treeSum(pid, "smaps_rollup", "Pss");

// Processor time (user and system, ms) used so far by `pid` and every live process below it.
const TICK_MS = 1000 / Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim() || 100);
export function treeCpuMs(pid) {
  let ticks = 0;
  for (const p of descendants(pid)) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {}
  }
  return ticks * TICK_MS;
}

// The process whose command line has `text` (the first found), or null.
export function processWith(text) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/cmdline`, "utf8").includes(text)) return Number(entry);
    } catch {}
  }
  return null;
}

// Starts `command`, notes when each mark appears on its standard output (ms since exec, and the
// text after the mark), then after `settleMs` the resident and proportional memory of its tree.
export function runUntil(command, args, marks, settleMs, env = process.env) {
  return new Promise((resolve, reject) => {
    const execAt = Date.now();
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "ignore"], env });
    const seen = {};
    let buffer = "";
    const timer = setTimeout(() => (child.kill(), reject(new Error("timed out waiting for " + marks))), 60000);
    child.stdout.on("data", async (chunk) => {
      buffer += chunk;
      for (const mark of marks) {
        const at = buffer.indexOf(mark);
        if (mark in seen || at < 0) continue;
        const rest = buffer.slice(at + mark.length).split("\n")[0].trim();
        seen[mark] = { ms: Date.now() - execAt, rest, epochMs: Number(rest) - execAt };
      }
      if (marks.every((m) => m in seen) && !seen.done) {
        seen.done = true;
        clearTimeout(timer);
        await sleep(settleMs);
        const rss = treeRss(child.pid);
        const pss = treePss(child.pid);
        child.kill();
        for (let i = 0; child.exitCode === null && child.signalCode === null; i++) {
          if (i === 100) child.kill("SIGKILL");
          await sleep(50);
        }
        resolve({ seen, rss, pss });
      }
    });
    child.on("error", reject);
  });
}
