// The administration tab "Terminal Mesero": the module's switch, the pairing
// code with its copy and regenerate buttons and how a waiter connects (only
// while the module is on), and the till's waiters.
import { RefreshCw } from 'lucide-react';
import { createPortal } from 'react-dom';
import { useState } from 'react';
import { useAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import { ofrece } from '../core/puente/puente.js';
import { useOperacion } from '../core/puente/useOperacion.js';
import { useToasts } from '../core/toasts/useToasts.js';
import ListaToasts from '../core/toasts/ListaToasts.jsx';
import Interruptor from '../core/campos/Interruptor.jsx';
import CajaCodigo from './panel/CajaCodigo.jsx';
import PersonalSala from './panel/PersonalSala.jsx';
import { useCodigoTerminal } from './panel/useCodigoTerminal.js';

const PASOS = [
  'El mesero abre Tarvo Mesero en su dispositivo.',
  'Va a Ajustes → Conectar Terminal.',
  'Introduce el código de arriba.',
  'Las comandas llegarán a esta caja automáticamente.',
];

// The switch as last stored: the settings' value until a toggle answers.
function useInterruptor(showToast) {
  const { ajustes, recargar } = useAjustes();
  const [propio, setPropio] = useState(null);
  const op = useOperacion('ToggleModuloMesero');
  const encendido = propio ?? (ajustes?.modulo_mesero_activo !== false);
  const cambiar = async () => {
    if (!ofrece('ToggleModuloMesero')) return;
    const nuevo = !encendido;
    const r = await op.ejecutar(nuevo);
    if (!r.ok) return;
    setPropio(nuevo);
    showToast(nuevo ? 'Módulo Mesero activado.' : 'Módulo Mesero desactivado.', 'success');
    // The navigation light and the realtime channel follow the settings.
    recargar().catch(() => {});
  };
  return { encendido, cambiar, pendiente: op.pendiente };
}

export default function PestanaMesero() {
  const { toasts, showToast, dismiss } = useToasts();
  const interruptor = useInterruptor(showToast);
  const codigo = useCodigoTerminal({ showToast });
  return (
    <div className="space-y-5 p-6">
      <header>
        <h2 className="text-xl font-bold">Terminal Mesero</h2>
        <p className="text-sm text-suave">Configuración del módulo mesero y código de terminal.</p>
      </header>

      <div className="rounded-2xl border border-borde bg-elevado/40 p-5">
        <Interruptor etiqueta="Módulo de Mesero" activo={interruptor.encendido} onCambio={interruptor.cambiar}
          disabled={interruptor.pendiente} />
        <p className="mt-1 text-sm text-suave">Activa la recepción de comandas desde la app del mesero.</p>
      </div>

      {interruptor.encendido && (
        <>
          <CajaCodigo codigo={codigo.codigo} showToast={showToast} />
          <p className="flex items-center gap-2 text-sm text-emerald-400">
            <span className="h-2.5 w-2.5 animate-pulse rounded-full bg-emerald-500" aria-hidden="true" />
            Escuchando comandas de meseros...
          </p>
          <section aria-label="⚠️ Regenerar Código" className="rounded-2xl border border-amber-500/40 bg-amber-500/10 p-5">
            <h3 className="font-bold text-amber-300">⚠️ Regenerar Código</h3>
            <p className="text-sm text-suave">Si regeneras el código, todos los meseros conectados deberán reconectarse con el nuevo código.</p>
            <button type="button" disabled={codigo.regenerando} onClick={codigo.regenerar}
              className="btn-tactile mt-3 flex min-h-11 items-center gap-2 rounded-xl border border-amber-500/60 px-4 text-sm font-bold text-amber-300 disabled:opacity-50">
              <RefreshCw size={16} className={codigo.regenerando ? 'animate-spin' : ''} aria-hidden="true" />
              Generar Nuevo Código
            </button>
          </section>
          <section aria-label="Cómo conectar al mesero" className="rounded-2xl border border-borde bg-elevado/40 p-5">
            <h3 className="font-bold">Cómo conectar al mesero</h3>
            <ol className="mt-2 list-decimal space-y-1 pl-5 text-sm text-suave">
              {PASOS.map((p) => <li key={p}>{p}</li>)}
            </ol>
          </section>
        </>
      )}

      <PersonalSala showToast={showToast} />
      {createPortal(<ListaToasts toasts={toasts} onDismiss={dismiss} />, document.body)}
    </div>
  );
}
