// The right panel's table: one row per open debt of the chosen debtor.
import { formatearFecha } from '../../core/fechas/marcasTiempo.js';
import { documentoDe, dos } from './calculos.js';

// Set widths: the browser lays the table out from these instead of measuring
// every cell of every row, and at 1024 × 768 all six columns (the button
// too) fit the panel; the products take what is left, long texts wrap.
const ANCHOS = ['8rem', '6rem', null, '5rem', '6rem', '5.75rem'];
const CELDA = 'px-1.5 py-2 [overflow-wrap:anywhere]';

function Productos({ productos }) {
  if (!Array.isArray(productos) || productos.length === 0) {
    return <span className="text-xs italic text-slate-400">Sin desglose de productos</span>;
  }
  return (
    <ul className="text-xs">
      {productos.map((p, i) => <li key={i}>{`${Number(p?.cantidad) || 0}x ${p?.producto ?? ''}`}</li>)}
    </ul>
  );
}

export default function TablaDeudas({ deudas, tasa, onCobrar }) {
  return (
    <table className="w-full table-fixed text-left text-sm">
      <colgroup>{ANCHOS.map((a, i) => <col key={i} style={a ? { width: a } : undefined} />)}</colgroup>
      <thead className="sticky top-0 bg-elevado text-xs uppercase text-slate-500">
        <tr>
          <th className={CELDA}>Factura / Orden</th><th className={CELDA}>Fecha</th><th className={CELDA}>Productos / Detalle</th>
          <th className={CELDA}>Total</th><th className={CELDA}>Saldo Pendiente</th><th className={CELDA}>Acción</th>
        </tr>
      </thead>
      <tbody>
        {deudas.map((d) => {
          const total = Number(d.total_original) > 0 ? d.total_original : d.monto_adeudado;
          // Each text is one node and each cell holds its first text itself:
          // fewer boxes for the browser to build and shape per row.
          return (
            <tr key={d.id || d.pedido_id} className="border-t border-borde align-top">
              <td className={`${CELDA} font-semibold`}>
                {documentoDe(d)}
                <span className={`ml-1 rounded px-1 text-[10px] font-bold ${d.origen === 'nube' ? 'bg-sky-100 text-sky-700' : 'bg-elevado'}`}>
                  {d.origen === 'nube' ? ' Nube' : ' POS'}
                </span>
                {d.numero_orden ? <span className="block text-xs font-normal text-slate-500">{`Orden: #${d.numero_orden}`}</span> : null}
              </td>
              <td className={CELDA}>{formatearFecha(d.fecha_venta, 'America/Caracas')}</td>
              <td className={CELDA}><Productos productos={d.productos_detalle} /></td>
              <td className={CELDA}>{`$${dos(total)}`}</td>
              <td className={`${CELDA} font-bold text-red-600`}>
                {`$${dos(d.monto_adeudado)}`}
                <span className="block text-xs font-normal text-slate-500">{`${dos(d.monto_adeudado * tasa)} Bs`}</span>
              </td>
              <td className={CELDA}>
                <button type="button" onClick={() => onCobrar(d)} className="h-11 rounded-lg bg-emerald-600 px-3 text-sm font-bold text-white">
                  {' Cobrar'}
                </button>
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
