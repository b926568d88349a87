// The right panel's table: one row per open debt of the chosen debtor.
import { formatearFecha } from '../../core/fechas/marcasTiempo.js';
import { documentoDe, dos } from './calculos.js';

function Productos({ productos }) {
  if (!Array.isArray(productos) || productos.length === 0) {
    return <span className="text-xs italic text-slate-400">Sin desglose de productos</span>;
  }
  return (
    <ul className="text-xs">
      {productos.map((p, i) => <li key={i}>{Number(p?.cantidad) || 0}x {p?.producto}</li>)}
    </ul>
  );
}

export default function TablaDeudas({ deudas, tasa, onCobrar }) {
  return (
    <table className="w-full text-left text-sm">
      <thead className="sticky top-0 bg-elevado text-xs uppercase text-slate-500">
        <tr>
          <th className="p-2">Factura / Orden</th><th className="p-2">Fecha</th><th className="p-2">Productos / Detalle</th>
          <th className="p-2">Total</th><th className="p-2">Saldo Pendiente</th><th className="p-2">Acción</th>
        </tr>
      </thead>
      <tbody>
        {deudas.map((d) => {
          const total = Number(d.total_original) > 0 ? d.total_original : d.monto_adeudado;
          return (
            <tr key={d.id || d.pedido_id} className="border-t border-borde align-top">
              <td className="p-2">
                <span className="font-semibold">{documentoDe(d)}</span>
                <span className={`ml-1 rounded px-1 text-[10px] font-bold ${d.origen === 'nube' ? 'bg-sky-100 text-sky-700' : 'bg-elevado'}`}>
                  {d.origen === 'nube' ? ' Nube' : ' POS'}
                </span>
                {d.numero_orden ? <span className="block text-xs text-slate-500">Orden: #{d.numero_orden}</span> : null}
              </td>
              <td className="p-2">{formatearFecha(d.fecha_venta, 'America/Caracas')}</td>
              <td className="p-2"><Productos productos={d.productos_detalle} /></td>
              <td className="p-2">${dos(total)}</td>
              <td className="p-2">
                <span className="block font-bold text-red-600">${dos(d.monto_adeudado)}</span>
                <span className="block text-xs text-slate-500">{dos(d.monto_adeudado * tasa)} Bs</span>
              </td>
              <td className="p-2">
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
