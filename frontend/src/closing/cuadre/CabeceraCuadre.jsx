// The count's header: title, closing mode, rate, date and what the screen
// adds (the collaboration badge).
import { formatoBs } from '../../core/texto/bolivares.js';

export default function CabeceraCuadre({ modo, tasa, fecha, fechaMaxima, onFecha, children }) {
  return (
    <header className="flex flex-wrap items-center gap-3">
      <h2 className="text-xl font-bold">Cierre de Caja</h2>
      <span className="rounded bg-indigo-600/20 px-2 py-1 text-xs font-semibold text-indigo-300">
        {modo === 'GENERAL' ? 'Cierre General Diario' : 'Cierre por Turnos'}
      </span>
      <span className="text-sm tabular-nums">Tasa BCV: {formatoBs(tasa)} Bs/$</span>
      <label className="flex items-center gap-2 text-sm">
        Fecha del Cierre:
        <input
          type="date"
          className="h-11 rounded-lg border border-borde bg-fondo px-2"
          value={fecha}
          max={fechaMaxima}
          onChange={(e) => {
            const v = e.target.value;
            if (v && v <= fechaMaxima) onFecha(v);
          }}
        />
      </label>
      {children}
    </header>
  );
}
