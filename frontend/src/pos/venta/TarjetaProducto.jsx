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
      {/* Everything of the card lies in the flow: no control can lie over another. */}
      {(resaltada || enCarrito) && (
        <div className="flex items-center justify-between gap-1">
          {resaltada ? <span className="rounded bg-indigo-600 px-1.5 text-[10px] font-bold text-white">↵ Enter</span> : <span />}
          {enCarrito && <span aria-label="En el carrito" className="rounded-full bg-indigo-600 px-2 text-xs font-bold text-white">{enCarrito.cantidad}</span>}
        </div>
      )}
      <p className="line-clamp-2 text-sm font-semibold leading-tight">{producto.nombre}</p>
      <div>
        <p className="text-base font-bold text-emerald-500">{dos(producto.precio_venta)} USD</p>
        <p className="flex items-center justify-between gap-1 text-xs text-suave">
          <span>Bs {bs(producto.precio_venta, tasa)}</span>
          <span className={`text-[11px] ${sinStock ? 'font-bold text-red-500' : ''}`}>Stock: {stock ?? 'N/A'}</span>
        </p>
        {(similares > 0 || enCarrito) && (
          <div className="mt-1 flex items-center justify-end gap-1 text-[11px]">
            {similares > 0 && (
              <button
                type="button"
                title={similares === 1 ? `Ver el producto similar de "${producto.grupo_similar}"` : `Ver los ${similares} productos similares de "${producto.grupo_similar}"`}
                onClick={(e) => { e.stopPropagation(); onGrupo(producto.grupo_similar); }}
                className="min-h-11 min-w-11 truncate rounded-full bg-indigo-500/15 px-2 font-semibold text-indigo-500"
              >
                {similares} {similares === 1 ? 'similar' : 'similares'}
              </button>
            )}
            {enCarrito && (
              <button
                type="button"
                aria-label="Quitar del carrito"
                title="Quitar del carrito"
                onClick={(e) => { e.stopPropagation(); onQuitar(producto.producto_id); }}
                className="flex min-h-11 min-w-11 shrink-0 items-center justify-center rounded-md border border-red-500/40 bg-red-500/15 text-red-500"
              >
                <X size={16} />
              </button>
            )}
          </div>
        )}
      </div>
    </div>
  );
}

export default memo(TarjetaProducto);
