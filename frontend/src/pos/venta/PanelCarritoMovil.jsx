// The cart panel on narrow windows: fixed at the right edge, opened from
// the header's cart button.
import { X } from 'lucide-react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import PanelCarrito from './PanelCarrito.jsx';
import { useEscapeCierra } from './useEscapeCierra.js';

export default function PanelCarritoMovil({ abierto, onCerrar, venta, ...resto }) {
  useEscapeCierra(abierto, onCerrar);
  if (!abierto || !venta) return null;
  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex justify-end bg-black/50" onClick={(e) => { if (e.target === e.currentTarget) onCerrar(); }}>
      <div role="dialog" aria-modal="true" aria-label="Carrito" className="flex h-full w-full max-w-md flex-col gap-1 p-2">
        <button type="button" aria-label="Cerrar" onClick={onCerrar} className="self-end flex min-h-11 min-w-11 items-center justify-center rounded-lg bg-panel text-suave hover:text-texto"><X size={18} /></button>
        <PanelCarrito venta={venta} {...resto} />
      </div>
    </div>
  );
}
