// The header's theme button and its list "Esquema de Colores".
import { useEffect, useRef } from 'react';
import { Check, Contrast, Moon, Palette, Sun, Zap } from 'lucide-react';
import { etiquetaTema, TEMAS } from './temas.js';

const ICONO = { claro: Sun, noche: Zap, alto_contraste: Contrast };

export default function SelectorTema({ tema, abierto, onAbrir, onCerrar, onElegir }) {
  const caja = useRef(null);
  const Icono = ICONO[tema] || Moon;

  useEffect(() => {
    if (!abierto) return undefined;
    const alPulsar = (e) => { if (!caja.current?.contains(e.target)) onCerrar(); };
    const alTeclear = (e) => { if (e.key === 'Escape') onCerrar(); };
    document.addEventListener('mousedown', alPulsar);
    document.addEventListener('keydown', alTeclear);
    return () => {
      document.removeEventListener('mousedown', alPulsar);
      document.removeEventListener('keydown', alTeclear);
    };
  }, [abierto, onCerrar]);

  return (
    <div ref={caja} className="relative shrink-0">
      <button
        type="button"
        title={`Tema visual: ${tema}`}
        aria-haspopup="menu"
        aria-expanded={abierto}
        onClick={() => (abierto ? onCerrar() : onAbrir())}
        className="btn-tactile flex items-center gap-2 rounded-xl border border-borde bg-elevado px-3 py-2 text-sm font-semibold hover:border-indigo-500/60"
      >
        <Icono size={16} className="text-indigo-400" />
        <span className="hidden xl:inline">{etiquetaTema(tema)}</span>
      </button>
      {abierto && (
        <div role="menu" aria-label="Esquema de Colores" className="dialogo-entrada absolute right-0 z-50 mt-2 w-60 rounded-xl border border-borde bg-panel p-2 shadow-2xl">
          <p className="flex items-center gap-2 px-2 pt-1 pb-2 text-xs font-bold tracking-wider text-suave uppercase">
            <Palette size={14} /> Esquema de Colores
          </p>
          {TEMAS.map((t) => {
            const actual = t.id === tema;
            return (
              <button
                key={t.id}
                type="button"
                role="menuitemradio"
                aria-checked={actual}
                onClick={() => onElegir(t.id)}
                className={`flex w-full items-center justify-between rounded-lg px-3 py-2 text-left text-sm hover:bg-elevado ${actual ? 'bg-indigo-500/15 font-semibold text-indigo-400' : ''}`}
              >
                {t.nombreCabecera}
                {actual && <Check size={16} />}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
