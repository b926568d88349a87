// The search's results, windowed so the whole catalogue can be listed.
import { forwardRef } from 'react';
import VentanaFilas from './VentanaFilas.jsx';

export const ALTO_RESULTADO = 52;
const claveProducto = (p) => p.producto_id;

const ListaResultados = forwardRef(function ListaResultados({ productos, seleccion, onElegir, onAgregar }, ref) {
  if (productos.length === 0) {
    return <p className="flex-1 p-8 text-center text-suave">Sin resultados</p>;
  }
  return (
    <VentanaFilas
      ref={ref}
      role="listbox"
      aria-label="Resultados"
      className="flex-1"
      elementos={productos}
      altoFila={ALTO_RESULTADO}
      clave={claveProducto}
      fila={(p, i) => {
        const elegido = i === seleccion;
        return (
          <div role="option" aria-selected={elegido} onClick={() => onElegir(i)} onDoubleClick={() => onAgregar(p)}
            className={`flex h-full cursor-pointer flex-col justify-center border-b border-borde px-3 ${elegido ? 'bg-indigo-600 text-white' : 'hover:bg-elevado'}`}>
            <span className="truncate text-sm font-semibold">{p.nombre}</span>
            {p.grupo_similar ? <span className={`truncate text-[11px] ${elegido ? 'text-white/80' : 'text-suave'}`}>{p.grupo_similar}</span> : null}
          </div>
        );
      }}
    />
  );
});

export default ListaResultados;
