// The preparation note of a product's lines: free text, one note per line,
// with the product's quick notes toggled inside it.
import { useEffect, useId, useRef, useState } from 'react';
import { StickyNote, X } from 'lucide-react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import { claveLinea } from '../descuentos/totales.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';
import { alternarNota, lineasNota, notasRapidas } from './notas.js';

function Contenido({ linea, producto, onGuardar, onCerrar }) {
  const titulo = useId();
  const [texto, setTexto] = useState(linea.comentario ?? '');
  const campo = useRef(null);
  const rapidas = notasRapidas(producto ?? { notas_preparacion: linea.notas });
  const presentes = new Set(lineasNota(texto));
  useEscapeCierra(true, onCerrar);
  useEffect(() => { campo.current?.focus(); }, []);

  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm" onClick={(e) => { if (e.target === e.currentTarget) onCerrar(); }}>
      <div role="dialog" aria-modal="true" aria-labelledby={titulo} className="dialogo-entrada relative w-full max-w-md space-y-3 rounded-2xl border border-borde bg-panel p-5 shadow-2xl">
        <button type="button" aria-label="Cerrar" title="Cerrar" onClick={onCerrar} className="absolute top-3 right-3 min-h-11 min-w-11 rounded-lg p-1.5 text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        <div>
          <h2 id={titulo} className="flex items-center gap-2 text-lg font-bold"><StickyNote size={18} /> Nota del producto</h2>
          <p className="text-xs text-suave">{linea.nombre}</p>
        </div>
        <div role="group" aria-label="Notas rápidas" className="flex flex-wrap gap-1.5">
          {rapidas.map((n) => (
            <button key={n} type="button" aria-pressed={presentes.has(n)} onClick={() => setTexto((t) => alternarNota(t, n))}
              className={`min-h-11 rounded-full px-3 py-1 text-xs font-semibold ${presentes.has(n) ? 'bg-amber-500 text-white' : 'border border-borde bg-elevado text-suave'}`}>
              {n}
            </button>
          ))}
        </div>
        <textarea ref={campo} aria-label="Nota" rows={4} value={texto} onChange={(e) => setTexto(e.target.value)}
          className="w-full rounded-xl border border-borde bg-pozo px-3 py-2 text-sm outline-none focus:border-indigo-500" />
        <div className="flex gap-2">
          <button type="button" onClick={onCerrar} className="min-h-11 flex-1 rounded-xl border border-borde bg-elevado py-2 text-sm font-semibold">Cancelar</button>
          <button type="button" onClick={() => onGuardar(linea.producto_id, texto)} className="min-h-11 flex-1 rounded-xl bg-indigo-600 py-2 text-sm font-bold text-white">Guardar Nota</button>
        </div>
      </div>
    </div>
  );
}

// Open while the sale names the line the note was opened from.
export default function DialogoNota({ venta }) {
  const clave = venta?.estado.notaPara;
  if (!clave) return null;
  const linea = venta.estado.carrito.find((l) => claveLinea(l) === clave);
  if (!linea) return null;
  return <Contenido linea={linea} producto={venta.productoDe?.(linea.producto_id)} onGuardar={venta.acciones.guardarNota} onCerrar={venta.acciones.cerrarNota} />;
}
