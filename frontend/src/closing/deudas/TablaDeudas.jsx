// The right panel's table: one row per open debt of the chosen debtor.
import { memo } from 'react';
import { formatearFecha } from '../../core/fechas/marcasTiempo.js';
import { documentoDe, dos } from './calculos.js';

// Set widths, and each row laid out on its own (a grid of these tracks)
// rather than the whole table measured together: at 1024 × 768 all six
// columns (the button too) fit the panel, the products take what is left,
// long texts wrap. Rows out of sight are not laid out nor painted until
// scrolled to, so a customer of hundreds of debts shows at once. The roles
// keep the table a table for assistive technology.
const COLUMNAS = ['Factura / Orden', 'Fecha', 'Productos / Detalle', 'Total', 'Saldo Pendiente', 'Acción'];
const FILA = 'grid grid-cols-[8rem_6rem_minmax(0,1fr)_5rem_6rem_5.75rem]';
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

// One row; a payment repaints the row it changed, not the customer's hundreds.
const FilaDeuda = memo(function FilaDeuda({ d, tasa, onCobrar }) {
  const total = Number(d.total_original) > 0 ? d.total_original : d.monto_adeudado;
  // Each text is one node and each cell holds its first text itself:
  // fewer boxes for the browser to build and shape per row.
  return (
    <tr role="row" className={`${FILA} border-t border-borde [contain-intrinsic-size:auto_60px] [content-visibility:auto]`}>
      <td role="cell" className={`${CELDA} font-semibold`}>
        {documentoDe(d)}
        <span className={`ml-1 inline-block rounded px-1 text-[10px] font-bold whitespace-nowrap ${d.origen === 'nube' ? 'bg-sky-100 text-sky-700' : 'bg-elevado'}`}>
          {d.origen === 'nube' ? ' Nube' : ' POS'}
        </span>
        {d.numero_orden ? <span className="block text-xs font-normal text-slate-500">{`Orden: #${d.numero_orden}`}</span> : null}
      </td>
      <td role="cell" className={CELDA}>{formatearFecha(d.fecha_venta, 'America/Caracas')}</td>
      <td role="cell" className={CELDA}><Productos productos={d.productos_detalle} /></td>
      <td role="cell" className={CELDA}>{`$${dos(total)}`}</td>
      <td role="cell" className={`${CELDA} font-bold text-red-600`}>
        {`$${dos(d.monto_adeudado)}`}
        <span className="block text-xs font-normal text-slate-500">{`${dos(d.monto_adeudado * tasa)} Bs`}</span>
      </td>
      <td role="cell" className={CELDA}>
        <button type="button" onClick={() => onCobrar(d)} className="h-11 rounded-lg bg-emerald-600 px-3 text-sm font-bold text-white">
          {' Cobrar'}
        </button>
      </td>
    </tr>
  );
});

export default function TablaDeudas({ deudas, tasa, onCobrar }) {
  return (
    <table role="table" className="block w-full text-left text-sm">
      <thead role="rowgroup" className="sticky top-0 z-10 block bg-elevado text-xs uppercase text-slate-500">
        <tr role="row" className={`${FILA} items-center`}>
          {COLUMNAS.map((c) => <th key={c} role="columnheader" className={CELDA}>{c}</th>)}
        </tr>
      </thead>
      <tbody role="rowgroup" className="block">
        {deudas.map((d) => <FilaDeuda key={d.id || d.pedido_id} d={d} tasa={tasa} onCobrar={onCobrar} />)}
      </tbody>
    </table>
  );
}
