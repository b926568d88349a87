// The cart list keeps its newest or last changed line in sight: a line a
// scan adds or a tap changes is never left below the fold.
import { useLayoutEffect, useRef } from 'react';
import { claveLinea } from '../descuentos/totales.js';

// The key of the line that differs from the last render's (new, or another
// object: a quantity, price or note changed); null when none does.
export function lineaCambiada(antes, ahora) {
  const previas = new Map(antes.map((l) => [claveLinea(l), l]));
  for (let i = ahora.length - 1; i >= 0; i--) {
    const l = ahora[i];
    if (previas.get(claveLinea(l)) !== l) return claveLinea(l);
  }
  return null;
}

export function useLineaALaVista(carrito) {
  const lista = useRef(null);
  const anterior = useRef(carrito);
  useLayoutEffect(() => {
    const clave = lineaCambiada(anterior.current, carrito);
    anterior.current = carrito;
    if (clave == null || !lista.current) return;
    const el = [...lista.current.children].find((li) => li.dataset.clave === String(clave));
    el?.scrollIntoView?.({ block: 'nearest' });
  }, [carrito]);
  return lista;
}
