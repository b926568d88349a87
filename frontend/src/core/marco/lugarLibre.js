// Where a floating notice can stand without covering anything the cashier
// can press: each candidate place is tried in order against the controls a
// finger reaches now (those under a dialog's backdrop do not count), and the
// first that covers none wins; with none free, the one that covers least.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';

const CONTROLES = 'button, a[href], input, select, textarea, [role="button"], [role="tab"], [role="checkbox"], [role="switch"], [role="option"]';
const MARGEN = 16;

const area = (a, b) => {
  const ancho = Math.min(a.right, b.right) - Math.max(a.left, b.left);
  const alto = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
  return ancho > 0 && alto > 0 ? ancho * alto : 0;
};

// `lugares`: functions of ({ancho, alto} of the notice, {ancho, alto} of the
// window) giving {left, top}. `ocupadas`: rectangles to keep clear.
export function elegirLugar(lugares, tamano, ventana, ocupadas) {
  let mejor = null;
  for (const lugar of lugares) {
    const { left, top } = lugar(tamano, ventana);
    const caja = { left, top, right: left + tamano.ancho, bottom: top + tamano.alto };
    const tapado = ocupadas.reduce((s, r) => s + area(caja, r), 0);
    if (tapado === 0) return { left, top };
    if (!mejor || tapado < mejor.tapado) mejor = { left, top, tapado };
  }
  return mejor && { left: mejor.left, top: mejor.top };
}

// The controls on screen a tap reaches, and, with `conDialogos`, the top
// edge of every open dialog (a line across it reads as part of the dialog).
// With `zonas`, only controls that meet one of those rectangles are asked
// whether a tap reaches them: the others cannot be covered there, and
// asking every control of a large screen costs a hit test each.
export function cajasOcupadas(propio, { doc = document, conDialogos = false, zonas = null } = {}) {
  const fuera = (n) => propio?.contains(n);
  const cajas = [];
  for (const el of doc.querySelectorAll(CONTROLES)) {
    if (fuera(el)) continue;
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    if (zonas && !zonas.some((z) => area(z, r) > 0)) continue;
    const x = Math.min(Math.max(r.left + r.width / 2, 0), window.innerWidth - 1);
    const y = Math.min(Math.max(r.top + r.height / 2, 0), window.innerHeight - 1);
    const encima = doc.elementsFromPoint?.(x, y).find((n) => !fuera(n));
    if (encima && (el.contains(encima) || encima.contains(el))) cajas.push(r);
  }
  if (conDialogos) {
    for (const el of doc.querySelectorAll('[role="dialog"], [role="alertdialog"]')) {
      if (fuera(el)) continue;
      const r = el.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) cajas.push({ left: r.left, right: r.right, top: r.top - 4, bottom: r.top + 4 });
    }
  }
  return cajas;
}

const derecha = (t, v) => v.ancho - t.ancho - MARGEN;
const izquierda = () => MARGEN;
const centro = (t, v) => Math.max(MARGEN, (v.ancho - t.ancho) / 2);
const abajo = (t, v) => v.alto - t.alto - MARGEN;
const medio = (t, v) => Math.max(MARGEN, (v.alto - t.alto) / 2);
const arriba = () => MARGEN;

export const lugar = (x, y) => (t, v) => ({ left: x(t, v), top: y(t, v) });
export const LUGARES = { derecha, izquierda, centro, abajo, medio, arriba };

// Every corner, edge and the middle of the sides, starting from `primero`.
export function lugaresDesde(...primeros) {
  const todos = [];
  for (const y of [abajo, arriba, medio]) for (const x of [derecha, izquierda, centro]) todos.push(lugar(x, y));
  return [...primeros, ...todos];
}

// Places `ref`'s element at the free place, measured again while it shows
// whenever the page changes under it (a dialog opens or ends its entrance,
// a list grows).
export function useLugarLibre(ref, lugares, { activo = true, conDialogos = false, claves = [] } = {}) {
  const [pos, setPos] = useState(null);
  const lugaresRef = useRef(lugares);
  lugaresRef.current = lugares;
  const medir = useCallback(() => {
    const el = ref.current;
    if (!el || typeof document.elementsFromPoint !== 'function') return;
    // Its own size without the entrance animation's scale.
    const tamano = { ancho: el.offsetWidth, alto: el.offsetHeight };
    if (!tamano.ancho && !tamano.alto) return;
    const ventana = { ancho: window.innerWidth, alto: window.innerHeight };
    const zonas = lugaresRef.current.map((l) => {
      const { left, top } = l(tamano, ventana);
      return { left, top, right: left + tamano.ancho, bottom: top + tamano.alto };
    });
    const elegido = elegirLugar(lugaresRef.current, tamano, ventana, cajasOcupadas(el, { conDialogos, zonas }));
    setPos((p) => (elegido && (!p || p.left !== elegido.left || p.top !== elegido.top) ? elegido : p));
  }, [ref, conDialogos]);

  useLayoutEffect(() => {
    if (!activo) return undefined;
    medir();
    let cuadro = 0;
    const pedir = () => {
      if (!cuadro) cuadro = requestAnimationFrame(() => { cuadro = 0; medir(); });
    };
    const observador = new MutationObserver(pedir);
    observador.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['class', 'style', 'open'] });
    window.addEventListener('resize', pedir);
    window.addEventListener('animationend', pedir, true);
    return () => {
      observador.disconnect();
      window.removeEventListener('resize', pedir);
      window.removeEventListener('animationend', pedir, true);
      cancelAnimationFrame(cuadro);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activo, medir, ...claves]);

  return pos ? { left: pos.left, top: pos.top, right: 'auto', bottom: 'auto' } : undefined;
}
