// The totals under the lines: counts and names on the left, amounts on the
// right with the total in bolívares.
import { dos } from '../venta/formato.js';
import { nombreMesero } from '../cobro/finalizar.js';
import { textoBs } from '../../core/texto/bolivares.js';


export default function TotalesEstandar({ venta, restaurante }) {
  const { estado, totales, tasa } = venta;
  const mesero = nombreMesero(estado);
  const subtotal = totales.bruto || totales.total;
  return (
    <div data-tour="pos-carrito-panel" className="flex justify-between gap-4 rounded-xl border border-[var(--e-borde)] bg-[var(--e-panel)] px-3 py-2 text-sm">
      <div className="space-y-0.5 text-[var(--e-suave)]">
        <p>Artículos en orden: <b className="text-[var(--e-texto)]">{estado.carrito.length}</b></p>
        {estado.clienteNombre && <p>Cliente: {estado.clienteNombre}{estado.clienteDocumento ? ` (${estado.clienteDocumento})` : ''}</p>}
        {restaurante && mesero && <p>Mesero: {mesero}</p>}
        {restaurante && estado.mesa && <p>Mesa: {estado.mesa}</p>}
      </div>
      <div className="text-right">
        <p>Subtotal: ${dos(subtotal)}</p>
        {totales.descuentos > 0 && <p className="text-red-500">Descuento: -${dos(totales.descuentos)}</p>}
        <p>Impuestos: ${dos(0)}</p>
        <p className="text-2xl font-black"><span className="mr-2 text-sm">TOTAL</span><span data-testid="total-usd">${dos(totales.total)}</span></p>
        <p className="text-[var(--e-suave)]" data-testid="total-bs">= Bs {textoBs(totales.total, tasa)}</p>
      </div>
    </div>
  );
}
