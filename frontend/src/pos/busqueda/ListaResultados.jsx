// The search's results, windowed: only the rows in sight are rendered, so
// the whole catalogue can be listed.
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';

export const ALTO_RESULTADO = 52;
const EXTRA = 4;
const ALTO_INICIAL = 640;

const ListaResultados = forwardRef(function ListaResultados({ productos, seleccion, onElegir, onAgregar }, ref) {
  const caja = useRef(null);
  const [ventana, setVentana] = useState({ arriba: 0, alto: ALTO_INICIAL });

  useEffect(() => {
    const el = caja.current;
    if (!el || typeof ResizeObserver === 'undefined') return undefined;
    const obs = new ResizeObserver(() => setVentana({ arriba: el.scrollTop, alto: el.clientHeight || ALTO_INICIAL }));
    obs.observe(el);
    return () => obs.disconnect();
  }, []);

  useImperativeHandle(ref, () => ({
    mostrar(i) {
      const el = caja.current;
      if (!el || i < 0) return;
      const y = i * ALTO_RESULTADO;
      const alto = el.clientHeight || ALTO_INICIAL;
      if (y < el.scrollTop) el.scrollTop = y;
      else if (y + ALTO_RESULTADO > el.scrollTop + alto) el.scrollTop = y + ALTO_RESULTADO - alto;
      setVentana({ arriba: el.scrollTop, alto });
    },
    arriba() {
      if (caja.current) caja.current.scrollTop = 0;
      setVentana((v) => ({ ...v, arriba: 0 }));
    },
  }), []);

  if (productos.length === 0) {
    return <p className="flex-1 p-8 text-center text-suave">Sin resultados</p>;
  }
  const primera = Math.max(0, Math.floor(ventana.arriba / ALTO_RESULTADO) - EXTRA);
  const ultima = Math.min(productos.length, Math.ceil((ventana.arriba + ventana.alto) / ALTO_RESULTADO) + EXTRA);
  const filas = [];
  for (let i = primera; i < ultima; i++) {
    const p = productos[i];
    const elegido = i === seleccion;
    filas.push(
      <li key={`${p.producto_id}-${i}`} role="option" aria-selected={elegido} style={{ top: i * ALTO_RESULTADO, height: ALTO_RESULTADO }}
        onClick={() => onElegir(i)} onDoubleClick={() => onAgregar(p)}
        className={`absolute inset-x-0 flex cursor-pointer flex-col justify-center border-b border-borde px-3 ${elegido ? 'bg-indigo-600 text-white' : 'hover:bg-elevado'}`}>
        <span className="truncate text-sm font-semibold">{p.nombre}</span>
        {p.grupo_similar ? <span className={`truncate text-[11px] ${elegido ? 'text-white/80' : 'text-suave'}`}>{p.grupo_similar}</span> : null}
      </li>,
    );
  }
  return (
    <div ref={caja} className="relative min-h-0 flex-1 overflow-y-auto" onScroll={(e) => setVentana({ arriba: e.currentTarget.scrollTop, alto: e.currentTarget.clientHeight || ALTO_INICIAL })}>
      <ul role="listbox" aria-label="Resultados" className="relative" style={{ height: productos.length * ALTO_RESULTADO }}>
        {filas}
      </ul>
    </div>
  );
});

export default ListaResultados;
