// Runs `fn` once the frame being drawn now is on the screen and the page is
// idle: for work the first face must not wait for.
export function trasPintar(fn, win = globalThis.window) {
  const ocioso = () => (win.requestIdleCallback ? win.requestIdleCallback(() => fn(), { timeout: 1000 }) : fn());
  // A task queued from the next frame's callbacks runs after that frame is painted.
  if (win.requestAnimationFrame) win.requestAnimationFrame(() => win.setTimeout(ocioso, 0));
  else win.setTimeout(ocioso, 0);
}
