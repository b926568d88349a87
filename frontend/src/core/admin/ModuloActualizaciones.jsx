// The update card of the basic settings, with its own check and dialog.
import { useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { useOperacion } from '../puente/useOperacion.js';
import DialogoActualizacion from '../actualizacion/DialogoActualizacion.jsx';

export default function ModuloActualizaciones({ version }) {
  const comprobacion = useOperacion('CheckForUpdates');
  const [estado, setEstado] = useState('Módulo de auto-actualizaciones desatendidas');
  const [info, setInfo] = useState(null);
  const [dialogo, setDialogo] = useState(false);

  const buscar = async () => {
    setEstado('');
    const r = await comprobacion.ejecutar();
    if (r.ocupada) return;
    if (!r.ok) {
      setEstado(`Error al conectar con el servidor: ${r.error?.message || 'Fallo de red'}`);
      return;
    }
    setInfo(r.valor);
    if (r.valor?.has_update) {
      setDialogo(true);
      setEstado(`¡Nueva versión v${r.valor.latest_version} disponible!`);
    } else {
      setEstado(`Tu sistema está al día con la última versión (v${r.valor?.current_version})`);
    }
  };

  return (
    <section aria-label="Tarvo POS Desktop" className="flex flex-wrap items-center gap-4 rounded-2xl border border-borde bg-elevado p-5">
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <h3 className="font-bold">Tarvo POS Desktop</h3>
          <span className="rounded-md bg-indigo-500/15 px-2 py-0.5 text-xs font-bold text-indigo-400">v{version}</span>
        </div>
        <p role="status" className="mt-1 min-h-5 text-sm text-suave">{estado}</p>
      </div>
      <button type="button" onClick={buscar} disabled={comprobacion.pendiente} className="btn-tactile flex items-center gap-2 rounded-xl bg-indigo-600 px-4 py-2.5 text-sm font-bold text-white hover:bg-indigo-500 disabled:opacity-60">
        <RefreshCw size={16} className={comprobacion.pendiente ? 'animate-spin' : ''} aria-hidden="true" />
        {comprobacion.pendiente ? 'Buscando...' : 'Buscar Actualizaciones'}
      </button>
      <DialogoActualizacion abierto={dialogo && info != null} info={info} onCerrar={() => setDialogo(false)} />
    </section>
  );
}
