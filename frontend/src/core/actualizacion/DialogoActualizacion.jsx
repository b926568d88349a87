// The update dialog: the version change, the news, and the download until
// the program restarts. Its state lives only while it is open.
import { useId, useState } from 'react';
import { MARCA_CAPA } from '../marco/capas.js';
import { ArrowRight, CloudOff, ExternalLink, Loader2, TriangleAlert, X } from 'lucide-react';
import { usePuenteApp } from '../puente/usePuenteApp.js';
import { llamar } from '../puente/puente.js';
import { useEventoTerminal } from '../puente/useEventoTerminal.js';
import { avisoError, esErrorDeConexion } from './errorActualizacion.js';

const FASE_DE_ESTADO = { downloading: 'downloading', installing: 'installing', error: 'error' };

export default function DialogoActualizacion({ abierto, info, onCerrar }) {
  if (!abierto || !info) return null;
  return <CuerpoDialogo info={info} onCerrar={onCerrar} />;
}

function CuerpoDialogo({ info, onCerrar }) {
  const puente = usePuenteApp();
  const id = useId();
  const [progreso, setProgreso] = useState(null);
  const [fase, setFase] = useState('idle');
  const [textoError, setTextoError] = useState('');

  useEventoTerminal('update_progress', (p) => {
    setProgreso(p);
    const nueva = FASE_DE_ESTADO[p?.status];
    if (!nueva) return;
    setFase(nueva);
    if (nueva === 'error') setTextoError(p.message || 'Error durante la descarga');
  });

  const actualizar = async () => {
    setFase('downloading');
    setTextoError('');
    setProgreso(null);
    try {
      await puente.DownloadAndInstallUpdate(info.download_url);
    } catch (e) {
      setFase('error');
      setTextoError(e?.message || 'Error iniciando la actualización');
    }
  };

  // A back end without the news page just does nothing.
  const abrirNovedades = () => { llamar('AbrirNovedades').catch(() => {}); };
  const ocupado = fase === 'downloading' || fase === 'installing';
  const cambios = Array.isArray(info.changelog) ? info.changelog : [];

  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm">
      <div role="dialog" aria-modal="true" aria-labelledby={id} className="dialogo-entrada relative w-full max-w-lg rounded-2xl border border-borde bg-panel shadow-2xl">
        <header className="flex items-start justify-between gap-3 border-b border-borde p-5">
          <div>
            <h2 id={id} className="text-lg font-bold">Actualización Disponible</h2>
            <p className="text-sm text-suave">{info.title || 'Nueva versión del sistema lista'}</p>
          </div>
          {!ocupado && (
            <button type="button" title="Cerrar ventana" aria-label="Cerrar ventana" onClick={onCerrar} className="flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto">
              <X size={18} />
            </button>
          )}
        </header>

        <div className="space-y-4 p-5">
          <div className="flex items-center justify-center gap-4 rounded-xl border border-borde bg-pozo p-3 text-center">
            <div>
              <p className="text-xs text-suave">Versión Actual</p>
              <p className="font-bold">v{info.current_version}</p>
            </div>
            <ArrowRight size={18} className="text-suave" aria-hidden="true" />
            <div>
              <p className="text-xs text-suave">Nueva Versión</p>
              <p className="font-bold text-indigo-400">v{info.latest_version}</p>
            </div>
          </div>

          {cambios.length > 0 && (
            <section>
              <h3 className="mb-2 text-sm font-semibold">Novedades y Mejoras:</h3>
              <ul className="max-h-40 list-disc space-y-1 overflow-y-auto rounded-xl border border-borde bg-pozo py-2 pr-3 pl-8 text-sm">
                {cambios.map((c, i) => <li key={i}>{c}</li>)}
              </ul>
              <button type="button" onClick={abrirNovedades} className="mt-1 flex min-h-11 items-center gap-1 text-sm font-semibold text-indigo-400 hover:underline">
                Ver todas las novedades en la web
                <ExternalLink size={14} />
              </button>
            </section>
          )}

          {fase === 'downloading' && <Descargando porcentaje={Number(progreso?.percent) || 0} mensaje={progreso?.message} />}
          {fase === 'installing' && (
            <div role="status" className="flex flex-col items-center gap-2 rounded-xl border border-borde bg-pozo p-4 text-center">
              <Loader2 size={24} className="animate-spin text-indigo-400" aria-hidden="true" />
              <p className="font-semibold">Instalando actualización...</p>
              <p className="text-sm text-suave">El sistema se cerrará en un instante y volverá a abrir con la versión nueva.</p>
            </div>
          )}
          {fase === 'error' && <CajaError texto={textoError} />}

          <p className="text-center text-xs text-suave">Tus datos locales, ventas y configuración no se borrarán.</p>
        </div>

        {!ocupado && (
          <footer className="flex justify-end gap-2 border-t border-borde p-4">
            <button type="button" onClick={onCerrar} className="btn-tactile rounded-xl border border-borde px-4 py-2 text-sm font-semibold hover:bg-elevado">
              {fase === 'error' ? 'Continuar Facturando' : 'Recordar más tarde'}
            </button>
            <button type="button" onClick={actualizar} className="btn-tactile rounded-xl bg-indigo-600 px-4 py-2 text-sm font-semibold text-white hover:bg-indigo-500">
              {fase === 'error' ? 'Reintentar' : 'Actualizar y Reiniciar'}
            </button>
          </footer>
        )}
      </div>
    </div>
  );
}

function Descargando({ porcentaje, mensaje }) {
  const redondeado = Math.round(porcentaje);
  return (
    <div role="status" className="space-y-2 rounded-xl border border-borde bg-pozo p-4">
      <div className="flex items-center justify-between text-sm font-semibold">
        <span className="flex items-center gap-2">
          <Loader2 size={16} className="animate-spin text-indigo-400" aria-hidden="true" />
          Descargando actualización...
        </span>
        <span className="tabular-nums">{`${redondeado}%`}</span>
      </div>
      <div role="progressbar" aria-label="Progreso de la descarga" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.min(100, redondeado)} className="h-2 overflow-hidden rounded-full bg-elevado">
        <div className="h-full rounded-full bg-indigo-500 transition-all" style={{ width: `${Math.min(100, Math.max(0, porcentaje))}%` }} />
      </div>
      {mensaje && <p className="text-xs text-suave tabular-nums">{mensaje}</p>}
    </div>
  );
}

function CajaError({ texto }) {
  const { titulo, detalle } = avisoError(texto);
  const Icono = esErrorDeConexion(texto) ? CloudOff : TriangleAlert;
  return (
    <div role="alert" className="flex gap-3 rounded-xl border border-red-500/40 bg-red-500/10 p-4">
      <Icono size={20} className="shrink-0 text-red-400" aria-hidden="true" />
      <div>
        <p className="font-semibold text-red-400">{titulo}</p>
        <p className="text-sm text-suave">{detalle}</p>
      </div>
    </div>
  );
}
