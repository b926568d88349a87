// Date-range picker of the reports: a button with the current range and a
// dialog with two calendars and presets. It keeps only a draft while open;
// the dates belong to the screen, which gets them through onChange.
import { useEffect, useState } from 'react';
import { MARCA_CAPA } from '../marco/capas.js';
import { startOfMonth } from 'date-fns';
import { CalendarDays, X } from 'lucide-react';
import CalendarioMes from './CalendarioMes.jsx';
import {
  PRESETS,
  elegirFin,
  elegirInicio,
  leerFecha,
  textoBorrador,
  textoFecha,
  textoRango,
} from './periodos.js';

const mesDe = (texto) => startOfMonth(leerFecha(texto) ?? new Date());
const fechaValida = (texto) => (leerFecha(texto) ? texto : '');

// An `align` input is accepted and ignored: the dialog is always centred.
export default function SelectorPeriodo({
  startDate = '',
  endDate = '',
  onChange,
  label,
  placeholder = 'Seleccionar período',
  className = '',
  disabled = false,
}) {
  const [abierto, setAbierto] = useState(false);
  const [borrador, setBorrador] = useState({ inicio: '', fin: '' });
  const [mesInicio, setMesInicio] = useState(() => mesDe(startDate));
  const [mesFin, setMesFin] = useState(() => mesDe(endDate));

  const hayFecha = Boolean(startDate || endDate);

  function abrir() {
    setBorrador({ inicio: fechaValida(startDate), fin: fechaValida(endDate) });
    setMesInicio(mesDe(startDate));
    setMesFin(mesDe(endDate));
    setAbierto(true);
  }

  const cerrar = () => setAbierto(false);

  function limpiar() {
    setBorrador({ inicio: '', fin: '' });
    onChange?.('', '');
  }

  function aceptar() {
    if (borrador.inicio) onChange?.(borrador.inicio, borrador.fin || borrador.inicio);
    cerrar();
  }

  function alElegirInicio(dia) {
    setBorrador((b) => elegirInicio(b, dia));
    const fecha = leerFecha(dia);
    if (fecha.getMonth() !== mesInicio.getMonth() || fecha.getFullYear() !== mesInicio.getFullYear()) {
      setMesInicio(startOfMonth(fecha));
    }
  }

  function aplicarPreset(preset) {
    const r = preset.calcular(new Date());
    setBorrador(r);
    setMesInicio(mesDe(r.inicio));
    setMesFin(mesDe(r.fin));
  }

  // The page behind stops scrolling, and Escape closes, while the dialog is open.
  useEffect(() => {
    if (!abierto) return undefined;
    const overflowPrevio = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    const alTeclear = (e) => {
      if (e.key === 'Escape') setAbierto(false);
    };
    document.addEventListener('keydown', alTeclear);
    return () => {
      document.body.style.overflow = overflowPrevio;
      document.removeEventListener('keydown', alTeclear);
    };
  }, [abierto]);

  const hoy = textoFecha(new Date());

  return (
    <div className={`relative inline-flex flex-col gap-1 ${className}`}>
      {label && <span className="text-xs font-medium text-slate-400">{label}</span>}
      <div className="relative">
        <button
          type="button"
          disabled={disabled}
          onClick={abrir}
          className="flex min-h-11 min-w-[12rem] items-center gap-2 rounded-lg border border-slate-600 bg-slate-800 py-2 pl-3 pr-12 text-left text-sm text-slate-100 hover:border-blue-500 disabled:cursor-not-allowed disabled:opacity-50"
        >
          <CalendarDays size={16} className="shrink-0 text-slate-400" />
          <span className="truncate">{textoRango(startDate, endDate, placeholder)}</span>
        </button>
        {hayFecha && !disabled && (
          <button
            type="button"
            title="Limpiar rango"
            aria-label="Limpiar rango"
            onClick={limpiar}
            className="absolute right-0 top-1/2 flex min-h-11 min-w-11 -translate-y-1/2 items-center justify-center rounded text-slate-400 hover:bg-slate-700 hover:text-slate-100"
          >
            <X size={14} />
          </button>
        )}
      </div>

      {abierto && (
        <div
          data-testid="fondo-periodo"
          {...MARCA_CAPA}
          className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm"
          onClick={(e) => {
            if (e.target === e.currentTarget) cerrar();
          }}
        >
          <div
            role="dialog"
            aria-modal="true"
            aria-labelledby="titulo-periodo"
            className="w-full max-w-2xl rounded-xl border border-slate-700 bg-slate-800 p-5 text-slate-100 shadow-2xl"
          >
            <header className="mb-4 flex items-center gap-3">
              <h2 id="titulo-periodo" className="text-lg font-semibold">
                Período
              </h2>
              <span data-testid="borrador-periodo" className="rounded-full bg-blue-600/20 px-3 py-1 text-xs text-blue-200">
                {textoBorrador(borrador.inicio, borrador.fin)}
              </span>
              <button
                type="button"
                title="Cerrar (Esc)"
                aria-label="Cerrar (Esc)"
                onClick={cerrar}
                className="ml-auto flex min-h-11 min-w-11 items-center justify-center rounded text-slate-400 hover:bg-slate-700 hover:text-slate-100"
              >
                <X size={18} />
              </button>
            </header>

            <div className="flex flex-col gap-3 sm:flex-row">
              <CalendarioMes
                titulo="Inicio"
                mes={mesInicio}
                elegido={borrador.inicio}
                hoy={hoy}
                onCambiarMes={setMesInicio}
                onElegir={alElegirInicio}
              />
              <CalendarioMes
                titulo="Fin"
                mes={mesFin}
                elegido={borrador.fin}
                hoy={hoy}
                onCambiarMes={setMesFin}
                onElegir={(dia) => setBorrador((b) => elegirFin(b, dia))}
              />
            </div>

            <section aria-labelledby="titulo-presets" className="mt-4">
              <h3 id="titulo-presets" className="mb-2 text-xs font-semibold uppercase tracking-wide text-slate-400">
                Período predefinido
              </h3>
              <div className="grid grid-cols-2 gap-2 sm:grid-cols-4">
                {PRESETS.map((p) => (
                  <button
                    key={p.etiqueta}
                    type="button"
                    onClick={() => aplicarPreset(p)}
                    className="min-h-11 rounded-md border border-slate-600 px-2 py-1.5 text-sm hover:border-blue-500 hover:bg-slate-700"
                  >
                    {p.etiqueta}
                  </button>
                ))}
              </div>
            </section>

            <footer className="mt-5 flex justify-end gap-2">
              <button
                type="button"
                onClick={cerrar}
                className="min-h-11 rounded-md px-4 py-2 text-sm text-slate-300 hover:bg-slate-700"
              >
                Cancelar
              </button>
              <button
                type="button"
                onClick={aceptar}
                className="min-h-11 rounded-md bg-blue-600 px-4 py-2 text-sm font-semibold text-white hover:bg-blue-500"
              >
                Ok
              </button>
            </footer>
          </div>
        </div>
      )}
    </div>
  );
}
