// The page's rounding to cents: halves go up (towards +∞), and binary
// representation shows through (1.005 gives 1). The back end rounds half
// away from zero with its own helper; the two are kept apart on purpose.
export function pround(x) {
  const n = Number(x);
  if (!Number.isFinite(n)) return 0;
  return Math.round(n * 100) / 100;
}
