// The update card of the basic settings, with a dialog of its own.
import { useEffect, useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { usePuenteApp } from '../puente/usePuenteApp.js';
import DialogoActualizacion from './DialogoActualizacion.jsx';

export default function ModuloActualizaciones() {
  const puente = usePuenteApp();
  const [version, setVersion] = useState('1.0.0');
  const [estado, setEstado] = useState('Módulo de auto-actualizaciones desatendidas');
  const [buscando, setBuscando] = useState(false);
  const [info, setInfo] = useState(null);
  const [dialogo, setDialogo] = useState(false);

  useEffect(() => {
    let vivo = true;
    puente.GetAppVersion().then((v) => { if (vivo && v) setVersion(v); }).catch(() => {});
    return () => { vivo = false; };
  }, [puente]);

  const buscar = async () => {
    setBuscando(true);
    setEstado('');
    try {
      const r = await puente.CheckForUpdates();
      setInfo(r);
      if (r?.has_update) {
        setDialogo(true);
        setEstado(`¡Nueva versión v${r.latest_version} disponible!`);
      } else {
        setEstado(`Tu sistema está al día con la última versión (v${r?.current_version})`);
      }
    } catch (e) {
      setEstado(`Error al conectar con el servidor: ${e?.message || 'Fallo de red'}`);
    } finally {
      setBuscando(false);
    }
  };

  return (
    <section aria-label="Actualizaciones" className="rounded-2xl border border-borde bg-panel p-4">
      <div className="flex items-center gap-2">
        <h3 className="font-bold">Tarvo POS Desktop</h3>
        <span className="rounded-md bg-indigo-500/15 px-2 py-0.5 text-xs font-bold text-indigo-400">v{version}</span>
      </div>
      <p role="status" className="mt-1 min-h-5 text-sm text-suave">{estado}</p>
      <button type="button" onClick={buscar} disabled={buscando} className="btn-tactile mt-3 flex items-center gap-2 rounded-xl border border-borde bg-elevado px-3 py-2 text-sm font-semibold hover:border-indigo-500/60 disabled:opacity-60">
        <RefreshCw size={16} className={buscando ? 'animate-spin' : ''} />
        {buscando ? 'Buscando...' : 'Buscar Actualizaciones'}
      </button>
      <DialogoActualizacion abierto={dialogo} info={info} onCerrar={() => setDialogo(false)} />
    </section>
  );
}
