// The splitter: dragged with mouse or touch, written on every move, reset by
// a double click. Text selection is off and the cursor shows the resize
// while dragging.
import { useCallback, useEffect, useState } from 'react';
import { DIVISION_INICIAL, divisionDesdePuntero, guardarDivision, leerDivision } from './division.js';

export function useDivision(contenedor) {
  const [pct, setPct] = useState(() => leerDivision());
  const [arrastrando, setArrastrando] = useState(false);

  useEffect(() => {
    if (!arrastrando) return undefined;
    const cuerpo = document.body.style;
    const antes = { userSelect: cuerpo.userSelect, cursor: cuerpo.cursor };
    cuerpo.userSelect = 'none';
    cuerpo.cursor = 'col-resize';
    const mover = (clientX) => {
      const caja = contenedor.current?.getBoundingClientRect();
      if (!caja) return;
      const nuevo = divisionDesdePuntero(clientX - caja.left, caja.width);
      setPct(nuevo);
      guardarDivision(nuevo);
    };
    const alRaton = (e) => mover(e.clientX);
    const alTocar = (e) => { if (e.touches?.[0]) mover(e.touches[0].clientX); };
    const soltar = () => setArrastrando(false);
    window.addEventListener('mousemove', alRaton);
    window.addEventListener('touchmove', alTocar);
    window.addEventListener('mouseup', soltar);
    window.addEventListener('touchend', soltar);
    return () => {
      cuerpo.userSelect = antes.userSelect;
      cuerpo.cursor = antes.cursor;
      window.removeEventListener('mousemove', alRaton);
      window.removeEventListener('touchmove', alTocar);
      window.removeEventListener('mouseup', soltar);
      window.removeEventListener('touchend', soltar);
    };
  }, [arrastrando, contenedor]);

  const empezar = useCallback((e) => {
    e.preventDefault?.();
    setArrastrando(true);
  }, []);
  const restablecer = useCallback(() => {
    setPct(DIVISION_INICIAL);
    guardarDivision(DIVISION_INICIAL);
  }, []);
  return { pct, arrastrando, empezar, restablecer };
}
