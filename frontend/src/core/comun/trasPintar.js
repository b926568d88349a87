// Runs `fn` once the frame being drawn now is on the screen, `pausaMs` have
// passed and the page is idle: for work the first face must not wait for.
export function trasPintar(fn, { pausaMs = 0, win = globalThis.window } = {}) {
  const ocioso = () => (win.requestIdleCallback ? win.requestIdleCallback(() => fn(), { timeout: 1000 }) : fn());
  // A task queued from the next frame's callbacks runs after that frame is painted.
  if (win.requestAnimationFrame) win.requestAnimationFrame(() => win.setTimeout(ocioso, pausaMs));
  else win.setTimeout(ocioso, pausaMs);
}
