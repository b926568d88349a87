// One card of the grid.
import { memo } from 'react';
import { X } from 'lucide-react';
import { bs, dos } from './formato.js';

function TarjetaProducto({ producto, indice, resaltada, enCarrito, similares, tasa, onAgregar, onQuitar, onGrupo }) {
  const stock = producto.stock;
  const sinStock = stock != null && Number(stock) <= 0;
  return (
    <div
      id={`prod-card-${indice}`}
      role="button"
      tabIndex={-1}
      aria-label={producto.nombre}
      onClick={() => onAgregar(producto)}
      className={`tarjeta-producto relative flex h-full cursor-pointer select-none flex-col justify-between overflow-hidden rounded-xl border p-3 text-left transition-colors ${resaltada ? 'border-indigo-500 ring-2 ring-indigo-500' : 'border-borde hover:border-indigo-400'} bg-elevado`}
    >
      <p className="line-clamp-2 pr-6 text-sm font-semibold leading-tight">{producto.nombre}</p>
      <div>
        <p className="text-base font-bold text-emerald-500">{dos(producto.precio_venta)} USD</p>
        <p className="text-xs text-suave">Bs {bs(producto.precio_venta, tasa)}</p>
        <div className="mt-1 flex items-center justify-between gap-1 text-[11px]">
          <span className={sinStock ? 'font-bold text-red-500' : 'text-suave'}>Stock: {stock ?? 'N/A'}</span>
          {similares > 0 && (
            <button
              type="button"
              title={`Ver los ${similares} productos similares de "${producto.grupo_similar}"`}
              onClick={(e) => { e.stopPropagation(); onGrupo(producto.grupo_similar); }}
              className="min-h-11 min-w-11 rounded-full bg-indigo-500/15 px-2 py-0.5 font-semibold text-indigo-500"
            >
              {similares} similares
            </button>
          )}
        </div>
      </div>
      {enCarrito && (
        <>
          <span className="absolute top-2 right-2 rounded-full bg-indigo-600 px-2 text-xs font-bold text-white">{enCarrito.cantidad}</span>
          <button
            type="button"
            aria-label="Quitar del carrito"
            title="Quitar del carrito"
            onClick={(e) => { e.stopPropagation(); onQuitar(producto.producto_id); }}
            className="min-h-11 min-w-11 absolute right-2 bottom-2 rounded-md bg-red-500/15 p-1 text-red-500"
          >
            <X size={12} />
          </button>
        </>
      )}
      {resaltada && <span className="absolute top-2 left-2 rounded bg-indigo-600 px-1.5 text-[10px] font-bold text-white">↵ Enter</span>}
    </div>
  );
}

export default memo(TarjetaProducto);
