// The waiters' payment requests behind the header's alert button: one amber
// card per alert, newest first, each dismissed with "Atendida". A table the
// waiter already charged shows green and says so: nobody charges it twice.
import { Bell } from 'lucide-react';
import Capa from '../pos/dialogos/Capa.jsx';
import { useOperacion } from '../core/puente/useOperacion.js';
import { etiquetaMesa, textoDeError } from '../core/texto/texto.js';
import LineaNube from '../core/nube/LineaNube.jsx';

export const TEXTO_NUBE_SOLICITUDES = 'Sin conexión con la nube: se muestran las solicitudes ya recibidas. Las nuevas de los meseros llegarán cuando responda.';

export default function DialogoAlertasPago({ abierto, onCerrar, venta, showToast }) {
  const atender = useOperacion('DismissAlertaPago');
  if (!abierto) return null;
  const alertas = venta?.estado.alertasPago ?? [];
  const atendida = async (id) => {
    const r = await atender.ejecutar(id);
    if (r.ocupada) return;
    if (!r.ok) {
      showToast?.(`No se pudo marcar la alerta como atendida: ${textoDeError(r.error, 'error desconocido')}`, 'error');
      return;
    }
    venta.actualizar((s) => ({ ...s, alertasPago: s.alertasPago.filter((a) => a.id !== id) }));
    // The last one attended: nothing is left to look at.
    if (alertas.every((a) => a.id === id)) onCerrar?.();
  };
  const titulo = (
    <span className="flex items-center gap-2">
      <Bell size={20} className="text-amber-400" aria-hidden="true" />
      Solicitudes de Cobro
    </span>
  );
  return (
    <Capa titulo={titulo} onCerrar={onCerrar} ancho="max-w-lg">
      <LineaNube texto={TEXTO_NUBE_SOLICITUDES} className="mb-3" />
      {alertas.length === 0 ? (
        <p className="py-8 text-center text-suave">Sin alertas pendientes</p>
      ) : (
        <ul aria-label="Alertas de pago" className="space-y-3">
          {alertas.map((a, i) => (
            // One id may come twice (the list read and an event); both go together.
            <li key={`${a.id}-${i}`} className={`flex items-center gap-3 rounded-xl border p-4 ${a.pagada_en_mesa
              ? 'border-emerald-500/50 bg-emerald-500/10' : 'border-amber-500/50 bg-amber-500/10'}`}>
              <div className="min-w-0 flex-1 space-y-1 text-sm">
                <p className="font-bold text-texto">{etiquetaMesa(a.mesa)} — {a.mesero}</p>
                {a.pagada_en_mesa
                  ? <p className="font-bold text-emerald-400">Pagada en la mesa: no cobrar de nuevo</p>
                  : null}
                {a.cliente ? <p className="text-suave">Cliente: {a.cliente}</p> : null}
                {a.metodo_pago_sugerido
                  ? <p className={a.pagada_en_mesa ? 'text-suave' : 'text-amber-300'}>
                    {a.pagada_en_mesa ? 'Método usado' : 'Método sugerido'}: {a.metodo_pago_sugerido}</p>
                  : null}
              </div>
              <button type="button" disabled={atender.pendiente} onClick={() => atendida(a.id)}
                className="btn-tactile min-h-11 shrink-0 rounded-xl bg-amber-500 px-4 text-sm font-bold text-black disabled:opacity-50">
                Atendida
              </button>
            </li>
          ))}
        </ul>
      )}
    </Capa>
  );
}
