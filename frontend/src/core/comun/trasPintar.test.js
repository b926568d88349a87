import { describe, expect, it, vi } from 'vitest';
import { trasPintar } from './trasPintar.js';

// A window whose frames, timers and idle moments run when the test says.
function ventana({ conReposo = true } = {}) {
  const colas = { cuadros: new Map(), esperas: new Map(), reposos: new Map() };
  let n = 0;
  const poner = (cola) => (fn) => { n += 1; colas[cola].set(n, fn); return n; };
  const quitar = (cola) => (id) => { colas[cola].delete(id); };
  const win = {
    requestAnimationFrame: poner('cuadros'), cancelAnimationFrame: quitar('cuadros'),
    setTimeout: poner('esperas'), clearTimeout: quitar('esperas'),
    ...(conReposo ? { requestIdleCallback: poner('reposos'), cancelIdleCallback: quitar('reposos') } : {}),
  };
  const correr = (cola) => { const fns = [...colas[cola].values()]; colas[cola].clear(); fns.forEach((f) => f()); };
  return { win, colas, avanzar: () => ['cuadros', 'esperas', 'reposos'].forEach(correr) };
}

describe('trasPintar', () => {
  it('corre tras el cuadro, la pausa y el reposo, una sola vez', () => {
    const { win, avanzar } = ventana();
    const fn = vi.fn();
    trasPintar(fn, { win });
    expect(fn).not.toHaveBeenCalled();
    avanzar();
    avanzar();
    expect(fn).toHaveBeenCalledTimes(1);
  });

  // A screen taken down (a test's page torn down with it) must not be reached
  // by a late callback, at whichever step it was waiting.
  it.each([
    ['antes del cuadro', 0, true],
    ['tras el cuadro, en la pausa', 1, true],
    ['en el reposo', 2, true],
    ['en la pausa, sin reposo', 1, false],
  ])('cancelada %s, no corre y no deja nada pendiente', (_, pasos, conReposo) => {
    const { win, colas } = ventana({ conReposo });
    const fn = vi.fn();
    const cancelar = trasPintar(fn, { win });
    const orden = ['cuadros', 'esperas', 'reposos'];
    for (const cola of orden.slice(0, pasos)) {
      const fns = [...colas[cola].values()];
      colas[cola].clear();
      fns.forEach((f) => f());
    }
    cancelar();
    expect(Object.values(colas).every((c) => c.size === 0)).toBe(true);
    expect(fn).not.toHaveBeenCalled();
  });
});
