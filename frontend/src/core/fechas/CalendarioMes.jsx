// One month of the date-range picker: six Monday-first weeks.
import { addMonths, format, isSameMonth } from 'date-fns';
import { es } from 'date-fns/locale/es';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { DIAS_SEMANA, diasDeCuadricula, textoFecha, tituloMes } from './periodos.js';

function claseDia({ elegido, esHoy, delMes }) {
  const base = 'h-8 w-8 rounded-md text-sm transition-colors';
  if (elegido) return `${base} bg-blue-600 font-semibold text-white`;
  const color = delMes ? 'text-slate-100 hover:bg-slate-700' : 'text-slate-500 hover:bg-slate-800';
  return `${base} ${color} ${esHoy ? 'ring-1 ring-inset ring-blue-400' : ''}`;
}

export default function CalendarioMes({ titulo, mes, elegido, hoy, onCambiarMes, onElegir }) {
  return (
    <section aria-label={titulo} className="flex-1 rounded-lg border border-slate-700 bg-slate-900/60 p-3">
      <h3 className="mb-2 text-xs font-semibold uppercase tracking-wide text-slate-400">{titulo}</h3>
      <div className="mb-2 flex items-center justify-between">
        <button
          type="button"
          aria-label="Mes anterior"
          onClick={() => onCambiarMes(addMonths(mes, -1))}
          className="flex min-h-11 min-w-11 items-center justify-center rounded text-slate-300 hover:bg-slate-700"
        >
          <ChevronLeft size={16} />
        </button>
        <span className="text-sm font-medium text-slate-100">{tituloMes(mes)}</span>
        <button
          type="button"
          aria-label="Mes siguiente"
          onClick={() => onCambiarMes(addMonths(mes, 1))}
          className="flex min-h-11 min-w-11 items-center justify-center rounded text-slate-300 hover:bg-slate-700"
        >
          <ChevronRight size={16} />
        </button>
      </div>
      <div className="grid grid-cols-7 gap-1 text-center">
        {DIAS_SEMANA.map((d) => (
          <span key={d} className="text-[10px] font-semibold text-slate-500">
            {d}
          </span>
        ))}
        {diasDeCuadricula(mes).map((dia) => {
          const texto = textoFecha(dia);
          const estado = { elegido: texto === elegido, esHoy: texto === hoy, delMes: isSameMonth(dia, mes) };
          return (
            <button
              key={texto}
              type="button"
              aria-label={format(dia, "d 'de' MMMM 'de' yyyy", { locale: es })}
              aria-pressed={estado.elegido}
              aria-current={estado.esHoy ? 'date' : undefined}
              data-fuera-de-mes={estado.delMes ? undefined : ''}
              onClick={() => onElegir(texto)}
              className={claseDia(estado)}
            >
              {dia.getDate()}
            </button>
          );
        })}
      </div>
    </section>
  );
}
