// A refund of whole lines of a finished sale, by one payment method.
import { useState } from 'react';
import { avisoSistema } from '../../core/dialogos/confirmar.js';
import { useOperacion } from '../../core/puente/useOperacion.js';
import Capa from './Capa.jsx';
// Amounts as the counter writes them: "1.088,88".
import { formatoBs as dos } from '../../core/texto/bolivares.js';
import { idCortoVenta } from './DialogoDetalleVenta.jsx';
import { alternarEntrada, alternarTodas, entradasReembolso, montoReembolso, textoEntradas } from './reembolso.js';

export const TOAST_REEMBOLSO = 'Reembolso procesado exitosamente.';


function Contenido({ venta, lineas, metodos, onCerrar, onReembolsado, showToast, alerta }) {
  const [entradas, setEntradas] = useState(() => entradasReembolso(lineas));
  const [metodo, setMetodo] = useState('');
  const procesar = useOperacion('ProcesarReembolso');
  const monto = montoReembolso(entradas);

  async function enviar() {
    if (!(monto > 0)) {
      alerta('Selecciona al menos un artículo para reembolsar.');
      return;
    }
    if (!metodo) {
      alerta('Selecciona un método de pago para el reembolso.');
      return;
    }
    const r = await procesar.ejecutar(venta.id, textoEntradas(entradas), metodo);
    if (r.ocupada) return;
    if (!r.ok) {
      alerta(r.error?.message || (typeof r.error === 'string' ? r.error : '') || 'Error al procesar reembolso');
      return;
    }
    if (r.valor && typeof r.valor === 'object' && r.valor.ok === false) {
      alerta(r.valor.error || r.valor.msg || 'Error al procesar');
      return;
    }
    showToast?.(TOAST_REEMBOLSO, 'success');
    onReembolsado?.();
    onCerrar();
  }

  return (
    <Capa
      titulo="Reembolso"
      onCerrar={onCerrar}
      ancho="max-w-4xl"
      pie={(
        <>
          <span className="mr-auto text-sm text-suave">{metodo ? `Reembolso vía ${metodo}` : 'Selecciona un método de pago'}</span>
          <button type="button" onClick={onCerrar} className="min-h-11 rounded-lg border border-borde px-4 text-sm font-semibold">Cancelar</button>
          <button type="button" onClick={enviar} disabled={procesar.pendiente || !(monto > 0) || !metodo}
            className="min-h-11 rounded-lg bg-red-600 px-4 text-sm font-semibold text-white disabled:opacity-50">
            {procesar.pendiente ? 'Procesando...' : 'Procesar Reembolso'}
          </button>
        </>
      )}
    >
      <div className="grid gap-4 md:grid-cols-2">
        <section aria-label="Artículos de Reembolso">
          <div className="mb-2 flex items-center justify-between gap-2">
            <h3 className="font-semibold">Artículos de Reembolso</h3>
            {entradas.length > 0 && (
              <button type="button" onClick={() => setEntradas(alternarTodas)} className="min-h-11 rounded-lg border border-borde px-3 text-sm font-semibold">Seleccionar / Deseleccionar todo</button>
            )}
          </div>
          {entradas.length ? (
            <ul className="space-y-2">
              {entradas.map((e) => {
                const elegida = e.cantidadDevolver > 0;
                return (
                  <li key={e.clave}>
                    <button type="button" aria-pressed={elegida} onClick={() => setEntradas((es) => alternarEntrada(es, e.clave))}
                      className={`flex min-h-11 w-full items-center justify-between gap-3 rounded-lg border px-3 py-2 text-left ${elegida ? 'border-red-500 bg-red-500/10' : 'border-borde'}`}>
                      <span>
                        <span className="block font-semibold">{e.nombre}</span>
                        <span className="text-xs text-suave">{e.cantidadOriginal} × {dos(e.precio_unitario)} USD</span>
                      </span>
                      <span className="tabular-nums">{dos(e.cantidadOriginal * e.precio_unitario)} USD</span>
                    </button>
                  </li>
                );
              })}
            </ul>
          ) : <p className="text-suave">No hay artículos disponibles para reembolsar en esta venta.</p>}
        </section>
        <section aria-label="Confirmar Reembolso" className="space-y-3">
          <h3 className="font-semibold">Confirmar Reembolso</h3>
          <div>
            <p className="text-xs text-suave">Recibo o documento a reembolsar</p>
            <p className="font-mono font-semibold">{venta.numero_documento || idCortoVenta(venta.id)}</p>
          </div>
          <div className="rounded-xl border border-red-500/40 bg-red-500/10 p-3 text-center">
            <p className="text-xs font-semibold">CANTIDAD TOTAL DE REEMBOLSO</p>
            <p className="text-2xl font-bold tabular-nums">-{dos(monto)} USD</p>
          </div>
          <div>
            <p className="mb-1 text-sm">Seleccione el método de pago para el reembolso</p>
            <div className="flex flex-wrap gap-2">
              {metodos.map((m) => (
                <button key={m} type="button" aria-pressed={metodo === m} onClick={() => setMetodo(m)}
                  className={`min-h-11 rounded-lg border px-3 text-sm font-semibold ${metodo === m ? 'border-indigo-500 bg-indigo-600 text-white' : 'border-borde'}`}>{m}</button>
              ))}
            </div>
          </div>
        </section>
      </div>
    </Capa>
  );
}

export default function DialogoReembolso({ abierto, venta, lineas = [], metodos = [], alerta = avisoSistema, ...props }) {
  if (!abierto || !venta) return null;
  return <Contenido key={venta.id} venta={venta} lineas={lineas} metodos={metodos} alerta={alerta} {...props} />;
}
