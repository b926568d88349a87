// The exchange-rate settings: the official rate as the cloud last gave it,
// the local points added to it, and the rate the till charges with.
import { useEffect, useRef, useState } from 'react';
import { DollarSign, Save } from 'lucide-react';
import { useAjustes } from '../../core/ajustes/ProveedorAjustes.jsx';
import CampoNumerico from '../../core/campos/CampoNumerico.jsx';
import { tasaEfectiva } from '../../core/marco/tasa.js';
import { ofrece } from '../../core/puente/puente.js';
import { useEventoTerminal } from '../../core/puente/useEventoTerminal.js';
import { useOperacion } from '../../core/puente/useOperacion.js';
import { formatoBs } from '../../core/texto/bolivares.js';

export default function PestanaTasa({ mostrarAviso }) {
  const { ajustes } = useAjustes();
  const guardado = useOperacion('UpdateConfig');
  const [oficial, setOficial] = useState(1);
  const [puntos, setPuntos] = useState(0);
  // The points are the operator's to edit: taken from the first read only.
  const puntosLeidos = useRef(false);

  // The official rate changes only with a read of the settings or the event.
  useEffect(() => {
    if (!ajustes) return;
    setOficial(Number(ajustes.tasa_bcv_nube) || 1);
    if (!puntosLeidos.current) {
      puntosLeidos.current = true;
      setPuntos(Number(ajustes.puntos_ajuste) || 0);
    }
  }, [ajustes]);
  useEventoTerminal('tasa_actualizada', (t) => setOficial(Number(t) || 1));

  const guardar = async () => {
    if (!ofrece('UpdateConfig')) {
      mostrarAviso?.(true, 'Configuración de UI guardada (Prueba).');
      return;
    }
    // The stored branch goes back as it is: a blank one stays blank.
    const r = await guardado.ejecutar(puntos, '', ajustes?.master_key ?? '', ajustes?.sede_id ?? '');
    if (r.ok) mostrarAviso?.(true, 'Configuración guardada.');
    else if (!r.ocupada) console.error('Error guardando la tasa:', r.error);
  };

  return (
    <div className="space-y-6 p-6">
      <header>
        <h2 className="flex items-center gap-2 text-xl font-bold">
          <DollarSign size={22} className="text-emerald-400" aria-hidden="true" /> Tasa de Cambio
        </h2>
        <p className="text-sm text-suave">Configuración de tasa BCV y ajustes locales.</p>
      </header>

      <section className="max-w-md space-y-4 rounded-2xl border border-borde p-5">
        <div className="space-y-1.5">
          <label htmlFor="tasa-oficial" className="block text-sm font-semibold">Tasa BCV (Desde la nube)</label>
          <input
            id="tasa-oficial"
            type="number"
            readOnly
            value={oficial}
            className="w-full rounded-xl border border-borde bg-pozo px-3 py-2.5 font-mono text-suave tabular-nums"
          />
        </div>
        <div className="space-y-1.5">
          <label htmlFor="tasa-puntos" className="block text-sm font-semibold">Puntos de Ajuste Local (Sumar)</label>
          <CampoNumerico
            id="tasa-puntos"
            value={puntos}
            onValueChange={(_, n) => setPuntos(Number(n) || 0)}
            emptyFallback={0}
            className="w-full rounded-xl border border-borde bg-pozo px-3 py-2.5 font-mono text-texto tabular-nums focus:border-indigo-500 focus:outline-none"
          />
        </div>
        <div className="rounded-xl border border-emerald-500/40 bg-emerald-500/10 p-4 text-center">
          <p className="text-xs font-bold tracking-wider text-emerald-300">TASA EFECTIVA EN POS</p>
          <p className="text-2xl font-bold text-emerald-400 tabular-nums">Bs {formatoBs(tasaEfectiva(oficial, puntos))}</p>
        </div>
        <button
          type="button"
          onClick={guardar}
          disabled={guardado.pendiente}
          className="btn-tactile flex w-full items-center justify-center gap-2 rounded-xl bg-indigo-600 px-4 py-3 font-bold text-white hover:bg-indigo-500 disabled:opacity-60"
        >
          <Save size={18} aria-hidden="true" />Guardar Tasa
        </button>
      </section>
    </div>
  );
}
