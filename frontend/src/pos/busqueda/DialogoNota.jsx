// The preparation note of a product's lines: free text, one note per line,
// with the product's presets and the way of eating toggled inside it.
import { useEffect, useId, useRef, useState } from 'react';
import { StickyNote, X } from 'lucide-react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import { claveLinea } from '../descuentos/totales.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';
import { alternarNota, COMER_AQUI, lineasNota, notasProducto, PARA_LLEVAR, seleccionarTodas } from './notas.js';

function Alternador({ nota, presente, marca = false, onAlternar }) {
  return (
    <button type="button" aria-label={nota} aria-pressed={presente} onClick={() => onAlternar(nota)}
      className={`min-h-11 rounded-full px-3 py-1 text-xs font-semibold ${presente ? 'bg-amber-500 text-white' : 'border border-borde bg-elevado text-suave'}`}>
      {marca && <span aria-hidden="true" className="mr-1">{presente ? '✓' : '+'}</span>}{nota}
    </button>
  );
}

function Contenido({ linea, producto, onGuardar, onCerrar }) {
  const titulo = useId();
  const [texto, setTexto] = useState(linea.comentario ?? '');
  const campo = useRef(null);
  const presets = notasProducto(producto ?? { notas_preparacion: linea.notas });
  const presentes = new Set(lineasNota(texto));
  const alternar = (n) => setTexto((t) => alternarNota(t, n));
  const confirmar = () => onGuardar(linea.producto_id, texto);
  useEscapeCierra(true, onCerrar);
  useEffect(() => { campo.current?.focus(); }, []);

  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm" onClick={(e) => { if (e.target === e.currentTarget) onCerrar(); }}>
      {/* Ctrl+Enter confirms wherever the focus is inside, a chip just tapped too. */}
      <div role="dialog" aria-modal="true" aria-labelledby={titulo} className="dialogo-entrada relative w-full max-w-md space-y-3 rounded-2xl border border-borde bg-panel p-5 shadow-2xl"
        onKeyDown={(e) => { if (e.key === 'Enter' && e.ctrlKey) { e.preventDefault(); confirmar(); } }}>
        <button type="button" aria-label="Cerrar" title="Cerrar" onClick={onCerrar} className="absolute top-3 right-3 min-h-11 min-w-11 rounded-lg p-1.5 text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        <div>
          <h2 id={titulo} className="flex items-center gap-2 text-lg font-bold"><StickyNote size={18} /> Nota: {producto?.nombre || linea.nombre || 'Producto'}</h2>
          <p className="text-xs text-suave">Instrucciones de preparación / comanda</p>
        </div>
        {presets.length > 0 && (
          <div className="space-y-1.5">
            <div className="flex items-center justify-between gap-2">
              <p className="text-xs font-semibold">Comentarios predeterminados del producto:</p>
              <button type="button" onClick={() => setTexto((t) => seleccionarTodas(t, presets))} className="min-h-11 text-xs font-semibold text-indigo-500 hover:underline">+ Seleccionar todas</button>
            </div>
            <div role="group" aria-label="Comentarios predeterminados del producto" className="flex flex-wrap gap-1.5">
              {presets.map((n) => <Alternador key={n} nota={n} presente={presentes.has(n)} marca onAlternar={alternar} />)}
            </div>
          </div>
        )}
        <div className="space-y-1.5">
          <p className="text-xs font-semibold">Modalidad de consumo:</p>
          <div role="group" aria-label="Modalidad de consumo" className="flex flex-wrap gap-1.5">
            {[COMER_AQUI, PARA_LLEVAR].map((n) => <Alternador key={n} nota={n} presente={presentes.has(n)} onAlternar={alternar} />)}
          </div>
        </div>
        <textarea ref={campo} aria-label="Nota" rows={4} value={texto} onChange={(e) => setTexto(e.target.value)}
          placeholder="Escribe comentarios, modificaciones o notas... (Enter para escribir abajo, Ctrl+Enter para confirmar)"
          className="w-full rounded-xl border border-borde bg-pozo px-3 py-2 text-sm outline-none focus:border-indigo-500" />
        <div className="flex gap-2">
          <button type="button" onClick={onCerrar} className="min-h-11 flex-1 rounded-xl border border-borde bg-elevado py-2 text-sm font-semibold">Cancelar</button>
          <button type="button" onClick={confirmar} className="min-h-11 flex-1 rounded-xl bg-indigo-600 py-2 text-sm font-bold text-white">Confirmar Nota</button>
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
