// The one confirmation/alert dialog of the page. A new request replaces the
// shown one (whose promise then never settles, as the asker was superseded).
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { MARCA_CAPA } from '../marco/capas.js';
import { AlertTriangle, CheckCircle2, Info, ShieldAlert, X } from 'lucide-react';
import { EVENTO_CONFIRMAR } from './confirmar.js';

const ASPECTO = {
  peligro: { Icono: ShieldAlert, icono: 'bg-rose-500/15 text-rose-400', boton: 'bg-rose-600 hover:bg-rose-500' },
  aviso: { Icono: AlertTriangle, icono: 'bg-amber-500/15 text-amber-400', boton: 'bg-indigo-600 hover:bg-indigo-500' },
  exito: { Icono: CheckCircle2, icono: 'bg-emerald-500/15 text-emerald-400', boton: 'bg-emerald-600 hover:bg-emerald-500' },
  info: { Icono: Info, icono: 'bg-indigo-500/15 text-indigo-400', boton: 'bg-indigo-600 hover:bg-indigo-500' },
};

export default function HostDialogos() {
  const [solicitud, setSolicitud] = useState(null);
  const botonConfirmar = useRef(null);
  const id = useId();

  useEffect(() => {
    const alPedir = (e) => setSolicitud({ tipo: 'aviso', ...(e.detail || {}) });
    window.addEventListener(EVENTO_CONFIRMAR, alPedir);
    return () => window.removeEventListener(EVENTO_CONFIRMAR, alPedir);
  }, []);

  const actual = useRef(null);
  actual.current = solicitud;

  const responder = useCallback((respuesta) => {
    const s = actual.current;
    if (!s) return;
    actual.current = null;
    setSolicitud(null);
    s.resolver?.(respuesta);
  }, []);

  useEffect(() => {
    if (!solicitud) return undefined;
    const t = setTimeout(() => botonConfirmar.current?.focus(), 50);
    // Capture phase on the window: the screen underneath never sees these keys.
    const alTeclear = (e) => {
      if (e.key !== 'Escape' && e.key !== 'Enter') return;
      e.preventDefault();
      e.stopImmediatePropagation();
      responder(e.key === 'Enter');
    };
    window.addEventListener('keydown', alTeclear, true);
    return () => {
      clearTimeout(t);
      window.removeEventListener('keydown', alTeclear, true);
    };
  }, [solicitud, responder]);

  if (!solicitud) return null;
  const { titulo, mensaje, tipo, subtexto, soloAlerta, textoConfirmar, textoCancelar } = solicitud;
  const { Icono, icono, boton } = ASPECTO[tipo] || ASPECTO.info;
  const tituloFinal = titulo || (soloAlerta ? 'Atención' : 'Confirmar Acción');

  return (
    <div
      {...MARCA_CAPA}
      className="fixed inset-0 z-[var(--capa-alerta)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm"
      data-testid="fondo-dialogo"
      onClick={(e) => { if (e.target === e.currentTarget) responder(false); }}
    >
      <div
        role={soloAlerta ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-labelledby={`${id}-t`}
        aria-describedby={`${id}-m`}
        className="dialogo-entrada relative w-full max-w-md rounded-2xl border border-borde bg-panel p-6 text-texto shadow-2xl"
      >
        <button
          type="button"
          title="Cerrar (Esc)"
          aria-label="Cerrar (Esc)"
          onClick={() => responder(false)}
          className="absolute top-2 right-2 flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto"
        >
          <X size={18} />
        </button>
        <div className="flex items-start gap-4">
          <div className={`shrink-0 rounded-xl p-3 ${icono}`}><Icono size={26} /></div>
          <div className="min-w-0 pt-1">
            <h2 id={`${id}-t`} className="text-lg font-bold">{tituloFinal}</h2>
            <p id={`${id}-m`} className="mt-2 whitespace-pre-line break-words text-texto/90">{mensaje}</p>
            {subtexto && <p className="mt-2 text-sm text-suave">{subtexto}</p>}
          </div>
        </div>
        <div className="mt-6 flex justify-end gap-3">
          {!soloAlerta && (
            <button
              type="button"
              onClick={() => responder(false)}
              className="btn-tactile rounded-xl border border-borde bg-elevado px-4 py-2.5 font-semibold hover:bg-pozo"
            >
              {textoCancelar || 'Cancelar'}
            </button>
          )}
          <button
            ref={botonConfirmar}
            type="button"
            onClick={() => responder(true)}
            className={`btn-tactile rounded-xl px-5 py-2.5 font-semibold text-white ${boton}`}
          >
            {textoConfirmar || (soloAlerta ? 'Entendido' : 'Aceptar')}
          </button>
        </div>
      </div>
    </div>
  );
}
