// One printer choice of the printer tab: its switch, its list of printers
// and what sits at the right (a format button or a hint).
import Interruptor from '../core/campos/Interruptor.jsx';
import { opcionesImpresora } from './estadoImpresoras.js';

export const claseLista = 'min-h-11 w-full rounded-xl border border-borde bg-pozo px-3 py-2 text-texto focus:border-indigo-500 focus:outline-none';

// The switch is on while a printer is chosen; turning it off clears the
// printer, turning it on waits for a choice in the list.
export default function FilaImpresora({ etiqueta, nombreLista, impresora, instaladas, onElegir, children }) {
  return (
    <div className="grid items-center gap-3 rounded-xl border border-borde bg-elevado/40 px-4 py-3 md:grid-cols-[15rem_1fr_13rem]">
      <Interruptor etiqueta={etiqueta} activo={Boolean(impresora)} onCambio={(on) => { if (!on) onElegir(''); }} />
      <select aria-label={nombreLista} className={claseLista} value={impresora} onChange={(e) => onElegir(e.target.value)}>
        <option value="">(Ninguna)</option>
        {opcionesImpresora(instaladas, impresora).map((n) => <option key={n} value={n}>{n}</option>)}
      </select>
      <div className="flex justify-end">{children}</div>
    </div>
  );
}
