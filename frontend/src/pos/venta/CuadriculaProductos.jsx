// The product grid, windowed: only the rows in sight (and a few around
// them) are rendered, so a catalogue of tens of thousands stays quick.
import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';
import TarjetaProducto from './TarjetaProducto.jsx';

export const ALTO_FILA = 176;
const FILAS_EXTRA = 2;
const ALTO_INICIAL = 900;

const CuadriculaProductos = forwardRef(function CuadriculaProductos(
  { productos, columnas, cargando, resaltado, lineasPorProducto, similaresDe, tasa, onAgregar, onQuitar, onGrupo },
  ref,
) {
  const caja = useRef(null);
  const [ventana, setVentana] = useState({ arriba: 0, alto: ALTO_INICIAL });
  const cols = Math.max(1, Number(columnas) || 3);

  useEffect(() => {
    const el = caja.current;
    if (!el || typeof ResizeObserver === 'undefined') return undefined;
    const obs = new ResizeObserver(() => setVentana({ arriba: el.scrollTop, alto: el.clientHeight || ALTO_INICIAL }));
    obs.observe(el);
    return () => obs.disconnect();
  }, []);

  // Brings card `indice` into sight (its row is rendered from then on).
  useImperativeHandle(ref, () => ({
    mostrar(indice) {
      const el = caja.current;
      if (!el || indice < 0) return;
      const y = Math.floor(indice / cols) * ALTO_FILA;
      const alto = el.clientHeight || ALTO_INICIAL;
      if (y < el.scrollTop) el.scrollTop = y;
      else if (y + ALTO_FILA > el.scrollTop + alto) el.scrollTop = y + ALTO_FILA - alto;
      setVentana({ arriba: el.scrollTop, alto });
    },
    arriba() {
      if (caja.current) caja.current.scrollTop = 0;
      setVentana((v) => ({ ...v, arriba: 0 }));
    },
  }), [cols]);

  const estilo = { gridTemplateColumns: `repeat(${cols}, minmax(0, 1fr))` };
  let contenido;
  if (cargando) {
    contenido = (
      <div className="grid gap-3 p-1" style={estilo} aria-busy="true">
        {Array.from({ length: 6 }, (_, i) => (
          <div key={i} data-testid="tarjeta-cargando" className="h-40 animate-pulse rounded-xl bg-elevado" />
        ))}
      </div>
    );
  } else if (productos.length === 0) {
    contenido = <p className="p-8 text-center text-suave">Sin productos. Configúralos en Configuraciones.</p>;
  } else {
    const filas = Math.ceil(productos.length / cols);
    const primera = Math.max(0, Math.floor(ventana.arriba / ALTO_FILA) - FILAS_EXTRA);
    const ultima = Math.min(filas, Math.ceil((ventana.arriba + ventana.alto) / ALTO_FILA) + FILAS_EXTRA);
    const visibles = [];
    for (let f = primera; f < ultima; f++) {
      const celdas = [];
      for (let c = 0; c < cols; c++) {
        const i = f * cols + c;
        const p = productos[i];
        if (!p) break;
        celdas.push(
          <TarjetaProducto
            key={p.producto_id ?? i}
            producto={p}
            indice={i}
            resaltada={i === resaltado}
            enCarrito={lineasPorProducto.get(p.producto_id)}
            similares={similaresDe(p)}
            tasa={tasa}
            onAgregar={onAgregar}
            onQuitar={onQuitar}
            onGrupo={onGrupo}
          />,
        );
      }
      visibles.push(
        <div key={f} className="absolute right-0 left-0 grid gap-3 px-1" style={{ ...estilo, top: f * ALTO_FILA, height: ALTO_FILA - 12 }}>
          {celdas}
        </div>,
      );
    }
    contenido = <div className="relative" style={{ height: filas * ALTO_FILA }}>{visibles}</div>;
  }
  return (
    <div
      ref={caja}
      data-tour="pos-grid-productos"
      data-testid="cuadricula-productos"
      className="relative min-h-0 flex-1 overflow-y-auto"
      onScroll={(e) => setVentana({ arriba: e.currentTarget.scrollTop, alto: e.currentTarget.clientHeight || ALTO_INICIAL })}
    >
      {contenido}
    </div>
  );
});

export default CuadriculaProductos;
