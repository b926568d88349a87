// "Corregir Métodos, Montos y Propina": a finished sale's payment lines and
// tip, saved under a manager's PIN.
import { useState } from 'react';
import { Trash2 } from 'lucide-react';
import { useOperacion } from '../../core/puente/useOperacion.js';
import Capa from './Capa.jsx';
// Amounts as the counter writes them: "1.088,88".
import { formatoBs as dos } from '../../core/texto/bolivares.js';
import { idCortoVenta } from './DialogoDetalleVenta.jsx';
import {
  ajustarUltima, lineaNueva, lineasIniciales, pagosAEnviar, propinaAEnviar, propinaDelExcedente, resumenCorreccion,
  textoPropinaInicial,
} from './correccion.js';

export const TOAST_PENDIENTE = 'Factura guardada como PENDIENTE DE COBRO (sin métodos de pago) ✓';
export const TOAST_CORREGIDA = 'Métodos, montos y propina actualizados correctamente ✓';

const numero = (v) => Number(v) || 0;
const boton = 'min-h-11 rounded-lg border border-borde px-3 text-sm font-semibold hover:bg-elevado disabled:opacity-40';

function Contenido({ venta, pagos, metodos, onCerrar, onGuardado, showToast }) {
  const consumo = numero(venta.total);
  const [lineas, setLineas] = useState(() => lineasIniciales(venta, pagos, metodos));
  const [textoPropina, setTextoPropina] = useState(() => textoPropinaInicial(venta.propina));
  const [pin, setPin] = useState('');
  const [error, setError] = useState('');
  const guardar = useOperacion('ActualizarPagosVentaCompleto');
  const r = resumenCorreccion(consumo, textoPropina, lineas);

  const cambiar = (clave, campo, valor) => setLineas((ls) => ls.map((l) => (l.clave === clave ? { ...l, [campo]: valor } : l)));
  const anadir = () => setLineas((ls) => lineaNueva(ls, consumo, textoPropina, metodos));

  async function enviar() {
    if (lineas.some((l) => !l.tipo)) {
      setError('Todos los métodos deben tener un tipo asignado');
      return;
    }
    setError('');
    const enviados = pagosAEnviar(lineas);
    const propina = propinaAEnviar({ consumo, textoPropina, lineas, propinaCargada: venta.propina });
    const res = await guardar.ejecutar(venta.id, enviados, pin, propina);
    if (res.ocupada) return;
    if (!res.ok) {
      setError(res.error?.message || (typeof res.error === 'string' ? res.error : '') || 'Error al actualizar métodos de pago');
      return;
    }
    showToast?.(enviados.length ? TOAST_CORREGIDA : TOAST_PENDIENTE, 'success');
    onGuardado?.({ pagos: enviados, propina });
    onCerrar();
  }

  let cuadre;
  if (r.cuadra) cuadre = <p className="font-semibold text-emerald-400">Cuadre exacto con la venta</p>;
  else if (r.diferencia > 0) cuadre = <p className="font-semibold text-amber-400">Faltante: ${dos(r.diferencia)} USD</p>;
  else cuadre = <p className="font-semibold text-sky-400">Excedente: ${dos(-r.diferencia)} USD</p>;

  return (
    <Capa
      titulo="Corregir Métodos, Montos y Propina"
      subtitulo={`#${idCortoVenta(venta.id)} • Consumo: ${dos(consumo)} USD`}
      onCerrar={onCerrar}
      ancho="max-w-2xl"
      pie={(
        <>
          <button type="button" onClick={onCerrar} className={boton}>Cancelar</button>
          <button type="button" onClick={enviar} disabled={guardar.pendiente} className="min-h-11 rounded-lg bg-indigo-600 px-4 text-sm font-semibold text-white disabled:opacity-50">
            {guardar.pendiente ? 'Guardando...' : lineas.length ? 'Guardar Cambios' : 'Guardar como Pendiente'}
          </button>
        </>
      )}
    >
      <label className="block text-sm font-semibold">Propina ($)
        <input type="number" step="0.01" min="0" value={textoPropina} onChange={(e) => setTextoPropina(e.target.value)}
          className="mt-1 w-full rounded-lg border border-borde bg-pozo px-3 py-2" />
      </label>
      <div className="mt-2 flex flex-wrap gap-2">
        {r.t > 0 && <button type="button" className={boton} onClick={() => setTextoPropina('0.00')}>Quitar propina ($0)</button>}
        {r.excedente != null && (
          <button type="button" className={boton} onClick={() => setTextoPropina(propinaDelExcedente(consumo, lineas))}>
            Tomar excedente (+${dos(r.excedente)})
          </button>
        )}
      </div>

      <section className="mt-4">
        <div className="mb-2 flex flex-wrap items-center justify-between gap-2">
          <h3 className="font-semibold">Desglose de Métodos</h3>
          <div className="flex flex-wrap gap-2">
            <button type="button" className={boton} onClick={anadir}>Añadir método</button>
            {lineas.length > 0 && <button type="button" className={boton} onClick={() => setLineas([])}>Dejar Pendiente</button>}
          </div>
        </div>
        {lineas.length ? (
          <ul className="space-y-2">
            {lineas.map((l, i) => (
              <li key={l.clave} className="flex gap-2">
                <select aria-label={`Método ${i + 1}`} value={l.tipo} onChange={(e) => cambiar(l.clave, 'tipo', e.target.value)}
                  className="min-h-11 flex-1 rounded-lg border border-borde bg-pozo px-2">
                  <option value="">Seleccione...</option>
                  {[...new Set([...metodos, l.tipo].filter(Boolean))].map((m) => <option key={m} value={m}>{m}</option>)}
                </select>
                <input aria-label={`Monto ${i + 1}`} type="number" step="0.01" value={l.monto} onChange={(e) => cambiar(l.clave, 'monto', e.target.value)}
                  className="min-h-11 w-32 rounded-lg border border-borde bg-pozo px-2 tabular-nums" />
                <button type="button" title="Quitar este método" aria-label="Quitar este método" onClick={() => setLineas((ls) => ls.filter((x) => x.clave !== l.clave))}
                  className="min-h-11 min-w-11 rounded-lg border border-borde text-red-400 hover:bg-elevado"><Trash2 size={16} className="mx-auto" /></button>
              </li>
            ))}
          </ul>
        ) : (
          <div className="rounded-xl border border-amber-500/40 bg-amber-500/10 p-3 text-sm">
            <p className="font-semibold">Factura Sin Métodos de Pago</p>
            <p>Esta venta quedará registrada como <strong>Pendiente de Cobro</strong> (Crédito por cobrar de ${dos(consumo)} USD).</p>
            <button type="button" className={`${boton} mt-2`} onClick={anadir}>Volver a asignar método de pago</button>
          </div>
        )}
        {lineas.length > 0 && (
          <div className="mt-2 flex flex-wrap gap-2">
            <button type="button" className={boton} onClick={() => setLineas((ls) => ajustarUltima(ls, consumo + r.t))}>Ajustar al total a cubrir</button>
            {r.t > 0 && (
              <button type="button" className={boton} onClick={() => { setLineas((ls) => ajustarUltima(ls, consumo)); setTextoPropina('0.00'); }}>
                Ajustar al consumo ($0 propina)
              </button>
            )}
          </div>
        )}
      </section>

      <dl className="mt-4 space-y-1 rounded-xl border border-borde p-3 text-sm">
        <div className="flex justify-between"><dt>Consumo (productos):</dt><dd className="tabular-nums">${dos(consumo)}</dd></div>
        {r.t > 0 && <div className="flex justify-between"><dt>Propina añadida:</dt><dd className="tabular-nums">${dos(r.t)}</dd></div>}
        <div className="flex justify-between font-semibold"><dt>Total a cubrir:</dt><dd className="tabular-nums">${dos(r.aCubrir)}</dd></div>
        <div className="flex justify-between"><dt>Suma de pagos asignados:</dt><dd className="tabular-nums">${dos(r.suma)}</dd></div>
        <div role="status">{cuadre}</div>
      </dl>

      <label className="mt-4 block text-sm font-semibold">PIN de Gerente / Master
        <input type="password" autoComplete="off" inputMode="numeric" value={pin} onChange={(e) => setPin(e.target.value)}
          placeholder="Ingrese el PIN de un gerente" className="mt-1 w-full rounded-lg border border-borde bg-pozo px-3 py-2" />
      </label>
      {error && <p role="alert" className="mt-2 text-sm font-semibold text-red-400">{error}</p>}
    </Capa>
  );
}

export default function DialogoCorregirPagos({ abierto, venta, ...props }) {
  if (!abierto || !venta) return null;
  return <Contenido key={venta.id} venta={venta} {...props} metodos={props.metodos ?? []} />;
}
