// One line per figure, the same for every benchmark:
//   <what> | ours <value> | baseline <value> (<what the baseline is>) | ratio <ours/baseline> | runs <n> | spread <±% of the median>
// Values are medians of the runs; the spread is half the range of the runs against their median.
export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

export function spread(xs) {
  const m = median(xs);
  if (xs.length < 2 || m === 0) return "n/a";
  return `±${(((Math.max(...xs) - Math.min(...xs)) / 2 / Math.abs(m)) * 100).toFixed(1)}%`;
}

const show = (value, unit) => `${Number.isInteger(value) ? value : value.toFixed(value < 1 ? 4 : value < 100 ? 2 : 1)} ${unit}`.trim();

// ours and baseline: arrays of run values (one value: a single run). ratio: ours/baseline unless
// given. best: the lowest run stands for each side instead of the median.
export function figure({ what, ours, baseline, baselineWhat, unit = "ms", ratio, note, best = false }) {
  const pick = best ? (xs) => Math.min(...xs) : median;
  const o = pick(ours);
  const b = pick(baseline);
  const r = ratio ?? (b === 0 ? "n/a" : (o / b).toFixed(2));
  const spreads = `${spread(ours)} / ${spread(baseline)}`;
  const tail = note ? ` | ${note}` : "";
  console.log(`${what} | ours ${show(o, unit)} | baseline ${show(b, unit)} (${baselineWhat}) | ratio ${r} | runs ${ours.length} | spread ${spreads}${tail}`);
}
