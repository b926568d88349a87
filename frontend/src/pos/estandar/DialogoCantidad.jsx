// "Cambiar Cantidad": a new quantity for every unsent line of the product.
import { useId, useState } from 'react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';

export default function DialogoCantidad({ linea, onAplicar, onCerrar }) {
  const titulo = useId();
  const [texto, setTexto] = useState(String(linea.cantidad ?? '1'));
  useEscapeCierra(true, onCerrar);

  // Only a number above 0 applies; anything else closes with no change.
  const aceptar = () => {
    const n = Number(String(texto).replace(',', '.'));
    if (Number.isFinite(n) && n > 0) onAplicar(linea.producto_id, n);
    onCerrar();
  };

  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4" onClick={(e) => { if (e.target === e.currentTarget) onCerrar(); }}>
      <div role="dialog" aria-modal="true" aria-labelledby={titulo} className="dialogo-entrada w-full max-w-sm space-y-3 rounded-2xl border border-borde bg-panel p-5 text-texto shadow-2xl">
        <h2 id={titulo} className="text-lg font-bold">Cambiar Cantidad</h2>
        <p className="text-sm text-suave">{linea.nombre}</p>
        {/* Focused as it mounts, before a fast typist's next key. */}
        <input autoFocus onFocus={(e) => e.target.select()} type="number" min="0.001" step="any" aria-label="Cantidad" value={texto}
          onChange={(e) => setTexto(e.target.value)}
          onKeyDown={(e) => { if (e.key === 'Enter') { e.preventDefault(); aceptar(); } }}
          className="w-full rounded-xl border border-borde bg-pozo px-3 py-2 text-2xl font-bold outline-none focus:border-indigo-500" />
        <div className="flex gap-2">
          <button type="button" onClick={onCerrar} className="min-h-11 flex-1 rounded-xl border border-borde bg-elevado py-2 text-sm font-semibold">Cancelar</button>
          <button type="button" onClick={aceptar} className="min-h-11 flex-1 rounded-xl bg-indigo-600 py-2 text-sm font-bold text-white">Aceptar</button>
        </div>
      </div>
    </div>
  );
}
