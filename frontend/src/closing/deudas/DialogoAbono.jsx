// The payment dialog: one debt ("factura") or all of a debtor's ("global"),
// in dollars or bolívares, with the change or what remains shown before
// confirming. Its values are derived from what is typed, during render.
import { useState } from 'react';
import { X } from 'lucide-react';
import { documentoDe, dos, enCampo, montosDialogo } from './calculos.js';

export default function DialogoAbono({ modo, deuda, deudor, tasa, metodos, procesando, onCancelar, onConfirmar }) {
  const saldo = modo === 'factura' ? Number(deuda?.monto_adeudado) || 0 : Number(deudor?.monto_adeudado) || 0;
  const [moneda, setMoneda] = useState('USD');
  const [texto, setTexto] = useState(enCampo(saldo));
  const [metodo, setMetodo] = useState(metodos[0] ?? 'Efectivo USD');
  const [referencia, setReferencia] = useState('');
  const [imprimir, setImprimir] = useState(true);
  const m = montosDialogo({ texto, moneda, tasa, saldo });
  const saldoEn = (mon) => enCampo(mon === 'Bs' ? saldo * tasa : saldo);
  const etiqueta = procesando ? 'Procesando...' : m.resta <= 0.009 ? 'Saldar 100%' : `Abonar $${dos(m.aplicado)}`;
  const cerrar = () => { if (!procesando) onCancelar(); };

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4">
      <div role="dialog" aria-modal="true" aria-labelledby="titulo-abono" className="max-h-full w-full max-w-lg overflow-y-auto rounded-xl bg-panel p-5 shadow-xl">
        <div className="flex items-start justify-between">
          <div>
            <h3 id="titulo-abono" className="text-lg font-bold">{modo === 'global' ? 'Abono Global al Cliente' : 'Cobrar Factura a Crédito'}</h3>
            <p className="text-sm text-slate-500">
              {modo === 'global'
                ? `${deudor?.nombre_cliente ?? ''} • Se abonará de la factura más antigua a la más reciente`
                : `${deuda?.nombre_eventual ?? ''} • Doc #${documentoDe(deuda ?? {})}`}
            </p>
          </div>
          <button type="button" onClick={cerrar} aria-label="Cerrar" className="flex h-11 w-11 items-center justify-center rounded-lg text-slate-500">
            <X className="h-5 w-5" />
          </button>
        </div>
        <div className="mt-3 grid grid-cols-2 gap-2 rounded-lg bg-elevado p-3 text-sm">
          <div><span className="block text-xs text-slate-500">{modo === 'global' ? 'Deuda Total Cliente' : 'Saldo de la Factura'}</span>
            <span className="font-bold">${dos(saldo)} USD</span></div>
          <div><span className="block text-xs text-slate-500">En Bolívares</span><span className="font-bold">{dos(saldo * tasa)} Bs</span></div>
        </div>
        <div className="mt-3 flex gap-2">
          <button type="button" aria-pressed={moneda === 'USD'} onClick={() => { setMoneda('USD'); setTexto(saldoEn('USD')); }}
            className={`h-11 flex-1 rounded-lg border text-sm font-semibold ${moneda === 'USD' ? 'border-blue-600 bg-blue-500/15' : 'border-borde'}`}>Monto en USD ($)</button>
          <button type="button" aria-pressed={moneda === 'Bs'} onClick={() => { setMoneda('Bs'); setTexto(saldoEn('Bs')); }}
            className={`h-11 flex-1 rounded-lg border text-sm font-semibold ${moneda === 'Bs' ? 'border-blue-600 bg-blue-500/15' : 'border-borde'}`}>Monto en Bs</button>
          <button type="button" onClick={() => setTexto(saldoEn(moneda))}
            className="h-11 rounded-lg border border-emerald-600 px-3 text-sm font-semibold text-emerald-700">Saldar 100%</button>
        </div>
        <label className="mt-3 block text-sm font-semibold">
          Monto a Cobrar ({moneda})
          <input autoFocus type="number" min="0" step="0.01" inputMode="decimal" placeholder="0.00" value={texto}
            onChange={(e) => setTexto(e.target.value)} className="mt-1 h-11 w-full rounded-lg border border-borde px-3 text-lg" />
        </label>
        <p className="mt-1 text-xs">
          Equivalente: ${dos(m.usd)} / {dos(m.bs)} Bs · {m.vuelto > 0 ? `Vuelto: $${dos(m.vuelto)}` : `Restará: ${dos(m.resta)}`}
        </p>
        <label className="mt-3 block text-sm font-semibold">
          Método de Pago Recibido
          <select value={metodo} onChange={(e) => setMetodo(e.target.value)} className="mt-1 h-11 w-full rounded-lg border border-borde px-3">
            {metodos.map((x) => <option key={x} value={x}>{x}</option>)}
          </select>
        </label>
        <label className="mt-3 block text-sm font-semibold">
          Referencia / Nota (Opcional)
          <input value={referencia} onChange={(e) => setReferencia(e.target.value)} placeholder="Ej: Ref. 001234 o nota del pago"
            className="mt-1 h-11 w-full rounded-lg border border-borde px-3" />
        </label>
        <label className="mt-3 flex min-h-11 items-center gap-2 text-sm">
          <input type="checkbox" checked={imprimir} onChange={(e) => setImprimir(e.target.checked)} className="h-5 w-5" />
          Imprimir comprobante térmico
        </label>
        <div className="mt-4 flex justify-end gap-2">
          <button type="button" onClick={cerrar} disabled={procesando} className="h-11 rounded-lg border border-borde px-4">Cancelar</button>
          <button type="button" disabled={procesando || m.usd <= 0}
            onClick={() => onConfirmar({ ...m, moneda, metodo, referencia, imprimir })}
            className="h-11 rounded-lg bg-emerald-600 px-4 font-bold text-white disabled:opacity-50">{etiqueta}</button>
        </div>
      </div>
    </div>
  );
}
