// The cloud link: link code and branch, sync now, session renewal and the
// unlinking of the terminal.
import { useState } from 'react';
import { AlertTriangle, Info, KeyRound, Link2, RefreshCw, Unlink } from 'lucide-react';
import { useOperacion } from '../puente/useOperacion.js';
import { solicitarAprobacionGerente } from '../aprobacion/solicitarAprobacionGerente.js';
import { textoDeError } from '../texto/texto.js';
import { recargarPagina } from './recarga.js';

export const ESPERA_RECARGA_MS = 1500;

const botonClaro = 'btn-tactile flex w-full items-center justify-center gap-2 rounded-xl border border-borde bg-elevado px-4 py-3 font-semibold hover:bg-pozo disabled:opacity-60';

// `enlace`: the code being edited and the branch, kept by the window.
export default function PantallaEnlaceNube({ enlace, puntosAjuste, mostrarAviso, sincronizando, onSincronizar }) {
  const { codigo, setCodigo, sede } = enlace;
  const vinculo = useOperacion('UpdateConfig');
  const renovacion = useOperacion('RenovarSesionSupabase');
  const desvinculo = useOperacion('DesvincularTerminal');
  // Unlinked: the page reloads in a moment; nothing more to press.
  const [recargando, setRecargando] = useState(false);

  const vincular = async () => {
    const r = await vinculo.ejecutar(puntosAjuste, '', codigo, sede);
    if (r.ok) mostrarAviso(true, 'Configuración guardada.');
    else if (!r.ocupada) console.error('Error vinculando terminal:', r.error);
  };

  const renovar = async () => {
    const r = await renovacion.ejecutar();
    if (r.ok) mostrarAviso(true, '✅ Sesión con Supabase renovada. La sincronización debería funcionar de nuevo.');
    else if (!r.ocupada) mostrarAviso(false, `Error renovando sesión: ${textoDeError(r.error, String(r.error))}`);
  };

  const desvincular = async () => {
    const aprobacion = await solicitarAprobacionGerente('desvincular terminal de Tarvo Web');
    const r = await desvinculo.ejecutar(aprobacion);
    if (!r.ok) {
      if (!r.ocupada) console.error('Error desvinculando terminal:', r.error);
      return;
    }
    setRecargando(true);
    mostrarAviso(true, 'Terminal desvinculado. Reiniciando...');
    setTimeout(recargarPagina, ESPERA_RECARGA_MS);
  };

  return (
    <div className="space-y-6 p-6">
      <header>
        <h2 className="text-xl font-bold">Enlace Cloud</h2>
        <p className="text-sm text-suave">Conexión con la base de datos principal y sincronización.</p>
      </header>

      <section aria-labelledby="enlace-maestro" className="space-y-4 rounded-2xl border border-borde p-5">
        <h3 id="enlace-maestro" className="flex items-center gap-2 font-bold"><KeyRound size={18} aria-hidden="true" />Conexión Maestro</h3>
        <div className="flex gap-3 rounded-xl border border-indigo-500/30 bg-indigo-500/10 p-3 text-sm">
          <Info size={18} className="mt-0.5 shrink-0 text-indigo-400" aria-hidden="true" />
          <p>Ingresa el Código de Enlace generado en la web para vincular este terminal con la base de datos principal.</p>
        </div>
        <div className="space-y-1.5">
          <label htmlFor="enlace-codigo" className="block text-sm font-semibold">Código de Enlace / Master Key</label>
          <input
            id="enlace-codigo"
            type="password"
            autoComplete="off"
            placeholder="TARVO-XXXX-XXXX"
            value={codigo}
            onChange={(e) => setCodigo(e.target.value)}
            className="w-full rounded-xl border border-borde bg-pozo px-3 py-3 text-center font-mono tracking-widest text-texto focus:border-indigo-500 focus:outline-none"
          />
        </div>
        <div className="space-y-1.5">
          <label htmlFor="enlace-sede" className="block text-sm font-semibold">Sede ID (Detectado Automáticamente)</label>
          <input id="enlace-sede" readOnly value={sede} className="w-full rounded-xl border border-borde bg-pozo px-3 py-2.5 font-mono text-suave" />
        </div>
        <button type="button" onClick={vincular} disabled={vinculo.pendiente} className="btn-tactile flex w-full items-center justify-center gap-2 rounded-xl bg-indigo-600 px-4 py-3 font-bold text-white hover:bg-indigo-500 disabled:opacity-60">
          <Link2 size={18} aria-hidden="true" />Vincular Terminal
        </button>
        <button type="button" onClick={onSincronizar} disabled={sincronizando} className={botonClaro}>
          <RefreshCw size={18} className={sincronizando ? 'animate-spin' : ''} aria-hidden="true" />
          {sincronizando ? 'Sincronizando datos...' : 'Sincronizar Métodos de Pago y Catálogo'}
        </button>
        <div className="space-y-1">
          <button type="button" onClick={renovar} disabled={renovacion.pendiente} className={botonClaro}>
            <KeyRound size={18} aria-hidden="true" />Renovar Sesión Supabase
          </button>
          <p className="text-center text-xs text-suave">Úsalo si la sincronización con la nube falla por sesión expirada.</p>
        </div>
      </section>

      <section aria-labelledby="enlace-peligro" className="space-y-3 rounded-2xl border border-rose-500/50 bg-rose-500/5 p-5">
        <h3 id="enlace-peligro" className="flex items-center gap-2 font-bold text-rose-400"><AlertTriangle size={18} aria-hidden="true" />Zona de Peligro</h3>
        <p className="text-sm">
          Al desvincular, se borrará la Master Key y el Sede ID de este terminal. Los datos locales de ventas <strong>NO se eliminan</strong>. Tendrás que volver a vincular el terminal con el código de la web.
        </p>
        <button type="button" onClick={desvincular} disabled={desvinculo.pendiente || recargando} className="btn-tactile flex items-center gap-2 rounded-xl bg-rose-600 px-4 py-3 font-bold text-white hover:bg-rose-500 disabled:opacity-60">
          <Unlink size={18} aria-hidden="true" />Desvincular este Terminal
        </button>
      </section>
    </div>
  );
}
