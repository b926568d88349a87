// A finished sale's detail: its lines, payments, discount, tip and total.
import { formatearFechaHora } from '../../core/fechas/index.js';
import { numeroVenta } from '../../core/texto/texto.js';
import Capa from './Capa.jsx';
// Amounts as the counter writes them: "1.088,88".
import { formatoBs as dos } from '../../core/texto/bolivares.js';
import { metodoDePago } from './correccion.js';

const numero = (v) => Number(v) || 0;
export const idCortoVenta = numeroVenta;

function Linea({ l }) {
  const cantidad = numero(l.cantidad);
  const precio = numero(l.precio_unitario);
  const descuento = numero(l.descuento);
  return (
    <li className="flex items-start justify-between gap-3 border-b border-borde/60 py-2">
      <div>
        <p className="font-semibold">{l.nombre}</p>
        <p className="text-xs text-suave">{dos(precio)} USD × {cantidad}</p>
        {descuento > 0 && <p className="text-xs text-amber-400">Descuento: -{dos(descuento)} USD</p>}
        {l.comentario && <p className="text-xs text-suave">Nota: {l.comentario}</p>}
      </div>
      <span className="font-semibold tabular-nums">{dos(Math.max(0, precio * cantidad - descuento))} USD</span>
    </li>
  );
}

function Pagos({ venta, pagos }) {
  if (pagos?.length) {
    return pagos.map((p, i) => (
      <li key={p.id || i} className="flex justify-between gap-3 py-1 text-sm">
        <span>
          {metodoDePago(p)}
          {(p.banco || p.cuenta_receptora_alias) && <span className="ml-2 text-xs text-suave">{p.banco || p.cuenta_receptora_alias}</span>}
          {p.referencia && <span className="ml-2 text-xs text-suave">Ref: {p.referencia}</span>}
          {p.verificado && <span className="ml-2 text-xs text-emerald-400">✓ Conciliado</span>}
        </span>
        <span className="tabular-nums">${dos(p.monto)} USD</span>
      </li>
    ));
  }
  const metodos = Array.isArray(venta.metodos_pago) ? venta.metodos_pago : [];
  return (
    <li className="flex justify-between gap-3 py-1 text-sm">
      <span>{metodos.length ? metodos.join(', ') : 'Pendiente de Cobro'}</span>
      <span className="tabular-nums">${dos(venta.total)} USD</span>
    </li>
  );
}

export default function DialogoDetalleVenta({ abierto, venta, lineas = [], pagos = [], zonaHoraria, onCerrar, onEditarPagos }) {
  if (!abierto || !venta) return null;
  const total = numero(venta.total);
  const propina = numero(venta.propina);
  const descuento = numero(venta.descuento);
  return (
    <Capa
      titulo={`${venta.nombre_eventual || 'Venta Rápida'} #${idCortoVenta(venta.id)}`}
      subtitulo={formatearFechaHora(venta.fecha_creacion, zonaHoraria)}
      onCerrar={onCerrar}
      pie={<button type="button" onClick={onCerrar} className="min-h-11 rounded-lg bg-elevado px-4 font-semibold">Cerrar Detalle</button>}
    >
      {lineas.length ? <ul>{lineas.map((l, i) => <Linea key={`${l.producto_id}-${i}`} l={l} />)}</ul> : <p className="py-4 text-center text-suave">Cargando detalles...</p>}
      <section className="mt-4 rounded-xl border border-borde p-3">
        <div className="mb-2 flex items-center justify-between gap-2">
          <h3 className="font-semibold">Métodos de Pago</h3>
          {onEditarPagos && <button type="button" onClick={() => onEditarPagos(pagos)} className="min-h-11 rounded-lg border border-borde px-3 text-sm font-semibold hover:bg-elevado">Editar Métodos / Montos</button>}
        </div>
        <ul><Pagos venta={venta} pagos={pagos} /></ul>
      </section>
      {descuento > 0 && (
        <p className="mt-3 flex justify-between text-sm"><span>Descuento Total Aplicado</span><span className="tabular-nums">-{dos(descuento)} USD</span></p>
      )}
      {propina > 0 && (
        <p className="mt-2 flex justify-between text-sm"><span>Propina <span className="text-suave">({venta.mesero_nombre || 'Mesero'})</span></span><span className="tabular-nums">+ {dos(propina)} USD</span></p>
      )}
      <div className="mt-3 border-t border-borde pt-3">
        <p className="flex justify-between text-lg font-bold"><span>Total General</span><span className="tabular-nums">{dos(total + propina)} USD</span></p>
        {propina > 0 && <p className="text-right text-xs text-suave">Subtotal: {dos(total)} + Propina: {dos(propina)}</p>}
      </div>
    </Capa>
  );
}
