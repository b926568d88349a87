// Runs `fn` once the next frame has been painted, behind whatever else the
// page has to do then (at background priority where the browser has it), so
// that work which can wait never holds up a frame. Gives a function that
// cancels it.
export function trasPintar(fn) {
  let vivo = true;
  const correr = () => { if (vivo) fn(); };
  const luego = () => {
    if (typeof globalThis.scheduler?.postTask === 'function') {
      globalThis.scheduler.postTask(correr, { priority: 'background' }).catch(() => {});
    } else {
      setTimeout(correr, 0);
    }
  };
  const cuadro = typeof requestAnimationFrame === 'function' ? requestAnimationFrame(luego) : null;
  if (cuadro === null) luego();
  return () => {
    vivo = false;
    if (cuadro !== null) cancelAnimationFrame(cuadro);
  };
}
