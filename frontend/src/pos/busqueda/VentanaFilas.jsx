// A list of fixed-height rows, windowed: only the rows in sight (and a few
// around them) are rendered, so thousands of items stay quick.
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';

const EXTRA = 2;
const ALTO_INICIAL = 640;

const VentanaFilas = forwardRef(function VentanaFilas({ elementos, altoFila, clave, fila, className = '', ...lista }, ref) {
  const caja = useRef(null);
  const [ventana, setVentana] = useState({ arriba: 0, alto: ALTO_INICIAL });
  const medir = (el) => setVentana({ arriba: el.scrollTop, alto: el.clientHeight || ALTO_INICIAL });

  useEffect(() => {
    const el = caja.current;
    if (!el || typeof ResizeObserver === 'undefined') return undefined;
    const obs = new ResizeObserver(() => medir(el));
    obs.observe(el);
    return () => obs.disconnect();
  }, []);

  useImperativeHandle(ref, () => ({
    // Brings row `i` into sight.
    mostrar(i) {
      const el = caja.current;
      if (!el || i < 0) return;
      const y = i * altoFila;
      const alto = el.clientHeight || ALTO_INICIAL;
      if (y < el.scrollTop) el.scrollTop = y;
      else if (y + altoFila > el.scrollTop + alto) el.scrollTop = y + altoFila - alto;
      medir(el);
    },
    arriba() {
      if (caja.current) caja.current.scrollTop = 0;
      setVentana((v) => ({ ...v, arriba: 0 }));
    },
  }), [altoFila]);

  const primera = Math.max(0, Math.floor(ventana.arriba / altoFila) - EXTRA);
  const ultima = Math.min(elementos.length, Math.ceil((ventana.arriba + ventana.alto) / altoFila) + EXTRA);
  const filas = [];
  for (let i = primera; i < ultima; i++) {
    filas.push(
      <li key={clave(elementos[i])} className="absolute inset-x-0" style={{ top: i * altoFila, height: altoFila }}>
        {fila(elementos[i], i)}
      </li>,
    );
  }
  return (
    <div ref={caja} className={`relative min-h-0 overflow-y-auto [contain:content] ${className}`} onScroll={(e) => medir(e.currentTarget)}>
      <ul {...lista} className="relative" style={{ height: elementos.length * altoFila }}>{filas}</ul>
    </div>
  );
});

export default VentanaFilas;
