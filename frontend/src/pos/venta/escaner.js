// The barcode gun types like a keyboard, only faster: keys less than 60 ms
// apart, outside any field, build a code that Enter hands over.
import { useEffect, useRef } from 'react';

export const PAUSA_MAXIMA_MS = 60;
export const LARGO_MINIMO = 3;

export function esCampoDeTexto(el) {
  if (!el || el.nodeType !== 1) return false;
  const tag = el.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || el.isContentEditable === true;
}

// A key listener; `aceptar(codigo)` says whether the code was taken.
export function crearLectorEscaner(aceptar, ahora = () => Date.now()) {
  let bufer = '';
  let ultima = -Infinity;
  return (e) => {
    if (esCampoDeTexto(e.target) || esCampoDeTexto(globalThis.document?.activeElement)) return;
    if (e.key.length > 1 && e.key !== 'Enter') return;
    const t = ahora();
    if (t - ultima > PAUSA_MAXIMA_MS) bufer = '';
    ultima = t;
    if (e.key !== 'Enter') {
      bufer += e.key;
      return;
    }
    const codigo = bufer;
    bufer = '';
    if (codigo.length >= LARGO_MINIMO && aceptar(codigo)) e.preventDefault();
  };
}

export function useEscaner(aceptar, activo = true) {
  const actual = useRef(aceptar);
  actual.current = aceptar;
  useEffect(() => {
    if (!activo) return undefined;
    const lector = crearLectorEscaner((c) => actual.current(c));
    window.addEventListener('keydown', lector);
    return () => window.removeEventListener('keydown', lector);
  }, [activo]);
}
