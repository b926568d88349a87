// One payment line of the checkout: method, amounts in both currencies and,
// for a method paid into a bank, the receiving account and the reference.
import { Trash2 } from 'lucide-react';
import CampoNumerico from '../../core/campos/CampoNumerico.jsx';
import { clasificarMetodo, cuentasDelCanal, textoCuenta, textosCanal } from './metodos.js';
import { faltaMetodo } from './lineas.js';

const MANUAL = '__manual__';
const campo = 'mt-1 min-h-11 w-full rounded-lg border border-borde bg-pozo px-2 py-2 text-sm text-texto outline-none focus:border-indigo-500';
const etiqueta = 'block text-[11px] font-semibold text-suave';

function CuentaYReferencia({ linea, canal, validas, onCampos }) {
  const t = textosCanal(canal);
  const lista = validas.length > 0 && !linea.cuentaEscrita;
  const elegida = validas.some((c) => c.alias === linea.cuenta) ? linea.cuenta : '';
  return (
    <div className="grid grid-cols-2 gap-2">
      <label className={etiqueta}>
        {t.cuenta}
        {validas.length > 0 && <span className="ml-1 font-normal">{validas.length} {validas.length === 1 ? 'registrada' : 'registradas'}</span>}
        {lista ? (
          <select value={elegida} className={campo}
            onChange={(e) => onCampos(e.target.value === MANUAL ? { cuentaEscrita: true, cuenta: '' } : { cuenta: e.target.value })}>
            <option value="" disabled>{`-- Seleccionar ${t.elegir} --`}</option>
            {validas.map((c) => <option key={c.id || c.alias} value={c.alias}>{textoCuenta(c)}</option>)}
            <option value={MANUAL}>+ Escribir banco manualmente...</option>
          </select>
        ) : (
          <span className="flex gap-1">
            <input type="text" value={linea.cuenta} placeholder={t.ejemplo} className={campo} onChange={(e) => onCampos({ cuenta: e.target.value })} />
            {validas.length > 0 && (
              <button type="button" onClick={() => onCampos({ cuentaEscrita: false, cuenta: validas[0].alias })}
                className="mt-1 min-h-11 shrink-0 rounded-lg border border-borde px-2 text-xs font-semibold">Ver cuentas</button>
            )}
          </span>
        )}
      </label>
      <label className={etiqueta}>
        {t.referencia}
        <input type="text" value={linea.referencia} placeholder={t.ejemploRef} className={campo} onChange={(e) => onCampos({ referencia: e.target.value })} />
      </label>
    </div>
  );
}

export default function LineaPago({ linea, metodos, detallados, cuentas, sede, avisos, onMetodo, onUsd, onBs, onCampos, onQuitar }) {
  const { requiereBanco, canal } = clasificarMetodo(linea.metodo, detallados);
  const opciones = linea.metodo && !metodos.includes(linea.metodo) ? [...metodos, linea.metodo] : metodos;
  const validas = requiereBanco ? cuentasDelCanal(cuentas, canal, sede) : [];
  return (
    <li data-testid="linea-pago" className="space-y-2 rounded-xl border border-borde bg-elevado p-3">
      <div className="flex items-center gap-2">
        <select aria-label="Método de pago" value={linea.metodo} onChange={(e) => onMetodo(e.target.value)}
          className={`${campo} mt-0 flex-1 font-semibold`}>
          <option value="" disabled>Asignar método de pago...</option>
          {opciones.map((m) => <option key={m} value={m}>{m}</option>)}
        </select>
        <button type="button" title="Eliminar método" aria-label="Eliminar método" onClick={onQuitar}
          className="min-h-11 min-w-11 rounded-lg border border-borde text-red-500 hover:bg-panel"><Trash2 size={16} className="mx-auto" /></button>
      </div>
      <div className="grid grid-cols-2 gap-2">
        <label className={etiqueta}>Monto USD ($)
          <CampoNumerico placeholder="0.00" value={linea.usd} onValueChange={(t) => { if (t !== linea.usd) onUsd(t); }} className={`${campo} text-base font-bold`} />
        </label>
        <label className={etiqueta}>Monto Bs (BCV)
          <CampoNumerico placeholder="0.00" value={linea.bs} onValueChange={(t) => { if (t !== linea.bs) onBs(t); }} className={`${campo} text-base font-bold`} />
        </label>
      </div>
      {linea.metodo && !requiereBanco && <p className="text-[11px] text-suave">Cobro directo / efectivo (no requiere banco ni comprobante)</p>}
      {linea.metodo && requiereBanco && <CuentaYReferencia linea={linea} canal={canal} validas={validas} onCampos={onCampos} />}
      {avisos && faltaMetodo(linea) && <p role="alert" className="text-xs font-semibold text-red-500">Debes definir el método de pago para este monto</p>}
    </li>
  );
}
