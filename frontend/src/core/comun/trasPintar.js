// Runs `fn` once the frame being drawn now is on the screen, `pausaMs` have
// passed and the page is idle: for work the first face must not wait for.
// Answers a function that cancels what has not run yet: a screen taken down
// must not be reached by a late callback.
export function trasPintar(fn, { pausaMs = 0, win = globalThis.window } = {}) {
  let cancelado = false;
  let cuadro = null;
  let espera = null;
  let reposo = null;
  const correr = () => { reposo = null; if (!cancelado) fn(); };
  const ocioso = () => {
    espera = null;
    if (cancelado) return;
    if (win.requestIdleCallback) reposo = win.requestIdleCallback(correr, { timeout: 1000 });
    else correr();
  };
  // A task queued from the next frame's callbacks runs after that frame is painted.
  if (win.requestAnimationFrame) {
    cuadro = win.requestAnimationFrame(() => { cuadro = null; if (!cancelado) espera = win.setTimeout(ocioso, pausaMs); });
  } else {
    espera = win.setTimeout(ocioso, pausaMs);
  }
  return () => {
    cancelado = true;
    if (cuadro !== null) win.cancelAnimationFrame?.(cuadro);
    if (espera !== null) win.clearTimeout(espera);
    if (reposo !== null) win.cancelIdleCallback?.(reposo);
  };
}
