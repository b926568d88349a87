// The four cards: all tips, in the drawer, digital, and my own.
import { Banknote, CreditCard, HandCoins, UserRound } from 'lucide-react';
import { dinero, plural } from './formato.js';

function Tarjeta({ titulo, Icono, principal, children }) {
  return (
    <section className="rounded-xl border border-borde bg-panel p-3">
      <h3 className="flex items-center gap-1.5 text-xs font-semibold uppercase tracking-wide text-suave">
        <Icono size={14} aria-hidden="true" />
        {titulo}
      </h3>
      <p className="mt-1 text-2xl font-bold tabular-nums">{principal}</p>
      <div className="mt-1 text-xs text-suave">{children}</div>
    </section>
  );
}

export default function TarjetasPropinas({ t, mia, nombreActivo }) {
  return (
    <div data-tour="propinas-tarjetas" className="grid grid-cols-4 gap-3">
      <Tarjeta titulo="Total Propinas" Icono={HandCoins} principal={`$${dinero(t.propinas)}`}>
        <p>{t.cantidad} {plural(t.cantidad, 'factura', 'facturas')}</p>
        <p>Equiv. Bs {dinero(t.bs)} · Prom. ${dinero(t.promedio)}</p>
      </Tarjeta>
      <Tarjeta titulo="Efectivo en Caja" Icono={Banknote} principal={`$${dinero(t.efectivo)}`}>
        <p>{t.pctEfectivo}% en dinero físico</p>
      </Tarjeta>
      <Tarjeta titulo="Digital y Bancos" Icono={CreditCard} principal={`$${dinero(t.digital)}`}>
        <p>{t.pctDigital}% por transferencia o tarjeta</p>
      </Tarjeta>
      <Tarjeta titulo={nombreActivo ? `Caja: ${nombreActivo}` : 'Mi Caja'} Icono={UserRound} principal={`$${dinero(mia.usd)}`}>
        <p>{mia.cantidad} {plural(mia.cantidad, 'venta', 'ventas')}</p>
        <p>Efec. ${dinero(mia.efectivo)}</p>
      </Tarjeta>
    </div>
  );
}
