// One open account of the tables view: its name, marks, age, total and the
// corner buttons to void and reprint it.
import { Armchair, Ban, Eye, Printer, Unlock } from 'lucide-react';
import { colorCuenta, edadCuenta, esDelCanal, esRestaurante } from '../cuentaAbierta.js';
import { dos } from '../../pos/venta/formato.js';

const COLORES = {
  naranja: '[.light_&]:border-orange-500 dark:bg-orange-500/15 border-orange-500/60',
  verde: '[.light_&]:border-green-600 dark:bg-green-500/15 border-green-500/60',
  ambar: '[.light_&]:border-amber-500 dark:bg-amber-500/15 border-amber-500/60',
  rojo: '[.light_&]:border-red-600 dark:bg-red-500/15 border-red-500/60',
};

const n = (x) => Number(x) || 0;

export default function TarjetaMesa({ cuenta, rubro, ahora, onAbrir, onLiberar, onVerDetalle, onAnular, onReimprimir }) {
  const restaurante = esRestaurante(rubro);
  const edad = edadCuenta(cuenta.fecha_creacion, ahora);
  const color = colorCuenta(cuenta, edad.minutos);
  const pagada = cuenta.estado_mesa === 'PAGADA_EN_MESA';
  const pendiente = n(cuenta.total) - n(cuenta.total_pagado);
  const nombre = cuenta.nombre_eventual || (restaurante ? 'Mesa Sin Nombre' : 'Venta Guardada');
  const detener = (fn) => (e) => { e.stopPropagation(); fn(cuenta); };
  const esquina = 'min-h-11 min-w-11 rounded-lg p-2 hover:bg-elevado';
  return (
    <li className="group relative">
      <div role="button" tabIndex={0} aria-label={nombre} data-color={color} onClick={() => onAbrir(cuenta)}
        onKeyDown={(e) => { if (e.key === 'Enter') onAbrir(cuenta); }}
        className={`flex h-full cursor-pointer flex-col gap-1 rounded-2xl border-2 bg-panel p-4 ${COLORES[color]}`}>
        <div className="flex items-center gap-2 pr-20">
          {esDelCanal(cuenta)
            ? <span className="rounded bg-orange-500 px-1.5 py-0.5 text-[10px] font-bold text-white">Sovantela</span>
            : <Armchair size={16} aria-hidden="true" />}
          <h3 className="truncate text-base font-bold">{nombre}</h3>
        </div>
        {pagada && (
          <div className="flex flex-wrap items-center gap-1 text-xs">
            <span className="rounded bg-green-600 px-1.5 py-0.5 font-bold text-white">Pagada en Mesa</span>
            {pendiente > 0.005 && <span className="font-semibold text-amber-500">+${dos(pendiente)} pend.</span>}
            <button type="button" title="Finalizar comanda y liberar mesa de la lista" onClick={detener(onLiberar)}
              className="min-h-11 rounded-lg bg-green-600 px-2 font-semibold text-white"><Unlock size={12} className="inline" /> Liberar Mesa Pagada</button>
            <button type="button" title="Ver detalles y métodos de pago de esta mesa" onClick={detener(onVerDetalle)}
              className="min-h-11 rounded-lg border border-borde px-2 font-semibold"><Eye size={12} className="inline" /> Ver detalles de pago</button>
          </div>
        )}
        {cuenta.cliente_telefono && <p className="text-xs text-suave">{cuenta.cliente_telefono}</p>}
        {cuenta.mesero_nombre && <p className="text-xs text-suave">{cuenta.mesero_nombre}</p>}
        <p className="text-xs font-semibold" data-testid="edad-cuenta">{edad.texto}</p>
        <p className="text-xl font-black">{dos(n(cuenta.total))} USD</p>
        <p className="mt-auto border-t border-borde pt-2 text-xs font-bold text-suave">{restaurante ? 'Abrir mesa' : 'Recuperar cuenta'}</p>
      </div>
      <div className="absolute right-2 top-2 flex gap-1">
        <button type="button" title={restaurante ? 'Anular mesa' : 'Anular cuenta guardada'} aria-label={restaurante ? 'Anular mesa' : 'Anular cuenta guardada'}
          onClick={() => onAnular(cuenta)} className={`${esquina} text-red-500 opacity-0 focus:opacity-100 group-hover:opacity-100 [@media(hover:none)]:opacity-100`}><Ban size={14} /></button>
        <button type="button" title={restaurante ? 'Reimprimir Comanda Completa' : 'Reimprimir Comanda de Despacho'}
          aria-label={restaurante ? 'Reimprimir Comanda Completa' : 'Reimprimir Comanda de Despacho'}
          onClick={() => onReimprimir(cuenta)} className={esquina}><Printer size={14} /></button>
      </div>
    </li>
  );
}
