// The tab "Historial de Cierres": the list, or one closing in detail.
import { useState } from 'react';
import { Archive, RefreshCw } from 'lucide-react';
import TarjetaCierre from './TarjetaCierre.jsx';
import DetalleCierre from './DetalleCierre.jsx';

const claveDe = (c, i) => String(c?.id ?? '') || `sin-id-${i}`;

export default function HistorialCierres({ lista, cargando, imprimiendo, onActualizar, onReimprimir }) {
  const [vista, setVista] = useState(null);
  const elegido = vista == null ? null : lista.find((c, i) => claveDe(c, i) === vista);
  if (elegido) {
    return (
      <DetalleCierre
        cierre={elegido}
        imprimiendo={imprimiendo.has(elegido.id)}
        onReimprimir={() => onReimprimir(elegido.id)}
        onVolver={() => setVista(null)}
      />
    );
  }
  return (
    <section aria-label="Historial de Cierres de Turno" className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-3">
        <div className="min-w-0 flex-1">
          <h3 className="text-lg font-bold">Historial de Cierres de Turno</h3>
          <p className="text-xs text-suave">Respaldado localmente en SQLite. Disponible 100% sin conexión y sincronizado automáticamente a la nube.</p>
        </div>
        <button type="button" onClick={onActualizar} disabled={cargando}
          className="inline-flex h-11 items-center gap-1.5 rounded-lg border border-borde px-3 text-sm font-semibold disabled:opacity-60">
          <RefreshCw size={16} className={cargando ? 'animate-spin' : ''} aria-hidden="true" />
          {cargando ? 'Cargando...' : 'Actualizar Historial'}
        </button>
      </div>
      {cargando && <p className="text-suave">Leyendo cierres desde el almacenamiento local...</p>}
      {!cargando && lista.length === 0 && (
        <div className="flex flex-col items-center gap-2 p-6 text-center">
          <Archive size={32} className="text-suave" aria-hidden="true" />
          <p className="font-semibold">No hay cierres de turno registrados aún</p>
          <p className="max-w-xl text-sm text-suave">
            Los cierres de caja y arqueos que guardes en esta terminal se registrarán aquí automáticamente, permitiéndote consultarlos y reimprimir tickets incluso si no tienes acceso a internet.
          </p>
        </div>
      )}
      {!cargando && lista.length > 0 && (
        <ul className="flex flex-col gap-2">
          {lista.map((c, i) => (
            <TarjetaCierre
              key={claveDe(c, i)}
              cierre={c}
              imprimiendo={imprimiendo.has(c?.id)}
              onVer={() => setVista(claveDe(c, i))}
              onReimprimir={() => onReimprimir(c?.id)}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
