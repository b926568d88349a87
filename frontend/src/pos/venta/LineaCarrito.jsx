// One line of the cart: price and its origin, comment, amount with its
// discount, quantity, list selector and the line's buttons.
import { memo } from 'react';
import { ChevronDown, Minus, Plus, Percent, Replace, StickyNote, Tags, Trash2 } from 'lucide-react';
import { ELECCION_AUTOMATICA } from '../precios/repreciarLinea.js';
import { precioEnLista } from '../precios/precioEnLista.js';
import { brutoLinea, descuentoLinea, claveLinea } from '../descuentos/totales.js';
import { bs, dos } from './formato.js';
import PrecioEditable from '../busqueda/PrecioEditable.jsx';

function insigniaOrigen(l) {
  const con = (t) => (l.lista_precio_nombre ? `${t}: ${l.lista_precio_nombre}` : t);
  switch (l.lista_origen) {
    case 'volumen': return con('Volumen');
    case 'cliente': return con('Cliente');
    case 'custom': return 'Precio manual';
    case 'manual_base': return 'Base manual';
    default: return l.lista_precio_nombre || 'Tarifa';
  }
}

export function textoAutomatico(l) {
  if (l.lista_manual) return 'Automático';
  if (l.lista_origen === 'volumen') return 'Automático (Volumen)';
  if (l.lista_origen === 'cliente') return 'Automático (Cliente)';
  return l.lista_precio_nombre && l.lista_origen !== 'base' ? `Automático (${l.lista_precio_nombre})` : 'Automático';
}

function LineaCarrito({ linea: l, producto, listas, usables, restaurante, ordenGuardada, siguienteRonda, tasa, similares, acciones, onDescuento, onCancelar }) {
  const clave = claveLinea(l);
  const bruto = brutoLinea(l);
  const descuento = descuentoLinea(l);
  const neto = bruto - descuento;
  const enviada = Boolean(l.impreso_cocina);
  const conSelector = usables && !enviada && !l.es_promo && producto?.aplica_listas_precios !== false;
  const activas = listas.filter((x) => x.estado_activo !== false);
  const valorSelector = l.lista_manual ? l.lista_precio_id ?? '' : ELECCION_AUTOMATICA;
  const boton = 'flex h-11 w-11 shrink-0 items-center justify-center rounded-md text-suave hover:bg-elevado hover:text-texto';
  // Two rows: a text row (name and amount above, unit price, origin and
  // comment below, each cut to one line with its whole text as title) and a
  // row of controls, so that at 1024 × 768 four lines stand whole in the
  // cart whatever they carry. The line's price list is chosen from a
  // control of the row; what it picked shows as the origin badge.
  return (
    <li data-clave={clave} className="rounded-xl border border-borde bg-elevado px-1.5 py-0.5">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0 flex-1">
          <p className="flex items-center gap-1.5 text-sm leading-4 font-semibold">
            <span className="truncate" title={l.nombre}>{l.nombre}</span>
            {restaurante && enviada && (
              <span title={`Plato enviado a cocina en la Ronda #${l.ronda || 1}`} className="shrink-0 rounded bg-amber-500/15 px-1.5 text-[10px] font-bold text-amber-500">
                {l.ronda ? `Ronda #${l.ronda}` : 'En Cocina'}
              </span>
            )}
            {restaurante && !enviada && ordenGuardada && (
              <span title={`Plato nuevo por enviar a cocina (Ronda #${siguienteRonda})`} className="shrink-0 rounded bg-emerald-500/15 px-1.5 text-[10px] font-bold text-emerald-500">
                + Ronda #{siguienteRonda}
              </span>
            )}
          </p>
          <p className="flex min-w-0 items-center gap-1.5 text-[11px] leading-3 text-suave">
            <span className="shrink-0">{dos(l.precio_unitario)} USD c/u</span>
            {usables && l.lista_origen && l.lista_origen !== 'base' && (
              <span className="shrink-0 truncate rounded bg-indigo-500/15 px-1 text-[10px] font-semibold text-indigo-500">{insigniaOrigen(l)}</span>
            )}
            {l.comentario && (
              <span data-testid="comentario-linea" title={l.comentario} className="min-w-0 truncate text-amber-500">
                {l.comentario.split('\n').filter(Boolean).join(' · ')}
              </span>
            )}
          </p>
        </div>
        <div className="shrink-0 text-right">
          {descuento > 0 ? (
            <p className="text-sm leading-4">
              <span className="mr-1 text-xs text-suave line-through">{dos(bruto)}</span>
              <span className="font-bold" data-testid="importe-linea">{dos(neto)}</span>
              <span className="ml-1 rounded bg-red-500/15 px-1 text-[10px] font-bold text-red-500">
                -{l.descuento_tipo === 'monto' ? `${dos(l.descuento_valor)} $` : `${l.descuento_valor}%`}
              </span>
            </p>
          ) : (
            <p className="text-sm leading-4 font-bold" data-testid="importe-linea">{dos(neto)}</p>
          )}
          <p className="text-[11px] leading-3 text-suave">Bs {bs(neto, tasa)}</p>
        </div>
      </div>
      <div className="flex flex-wrap items-center justify-between">
        {enviada ? (
          <span title="Plato ya enviado a cocina. Para agregar unidades adicionales selecciónalo en el catálogo." className="rounded-lg bg-pozo px-2.5 py-1 text-sm font-bold">{l.cantidad}</span>
        ) : (
          <div className="flex items-center">
            <button type="button" aria-label="Restar uno" onClick={() => acciones.cambiarCantidad(clave, -1)} className={boton}><Minus size={14} /></button>
            <span className="min-w-6 text-center text-sm font-bold" data-testid="cantidad-linea">{l.cantidad}</span>
            <button type="button" aria-label="Sumar uno" onClick={() => acciones.cambiarCantidad(clave, 1)} className={boton}><Plus size={14} /></button>
          </div>
        )}
        <div className="flex">
          {l.precio_modificable && !enviada && !l.es_promo && <PrecioEditable linea={l} onFijar={acciones.fijarPrecioCustom} />}
          {conSelector && (
            <label title="Seleccionar tarifa individual para este producto" className={`relative ${boton}`}>
              <Tags size={14} aria-hidden="true" />
              <ChevronDown size={10} className="absolute right-1 bottom-2" aria-hidden="true" />
              <select aria-label="Seleccionar tarifa individual para este producto"
                value={valorSelector} onChange={(e) => acciones.elegirListaLinea(clave, e.target.value)}
                className="absolute inset-0 cursor-pointer opacity-0">
                <option value={ELECCION_AUTOMATICA}>{textoAutomatico(l)}</option>
                <option value="">Precio Base (${dos(producto?.precio_venta ?? l.precio_unitario)})</option>
                {activas.map((x) => (
                  <option key={x.id} value={x.id}>{x.nombre} (${dos(precioEnLista(producto?.precio_venta ?? l.precio_unitario, x, producto?.precios_listas?.[x.id]))})</option>
                ))}
              </select>
            </label>
          )}
          {similares > 0 && !enviada && (
            <button type="button" title={`Cambiar por producto similar (${similares} alternativas disponibles)`} onClick={() => acciones.abrirSimilares(clave)} className={boton}><Replace size={14} /></button>
          )}
          <button type="button" title="Aplicar descuento a este producto" aria-label="Aplicar descuento a este producto" onClick={() => onDescuento(clave)} className={boton}><Percent size={14} /></button>
          <button type="button" title="Agregar o editar nota del producto" aria-label="Agregar o editar nota del producto" onClick={() => acciones.abrirNota(clave)} className={boton}><StickyNote size={14} /></button>
          {enviada ? (
            <button type="button" title="Cancelar producto en comanda" aria-label="Cancelar producto en comanda" onClick={() => onCancelar(clave)} className={`${boton} text-red-500`}><Trash2 size={14} /></button>
          ) : (
            <button type="button" title="Eliminar ítem" aria-label="Eliminar ítem" onClick={() => acciones.quitarLinea(clave)} className={`${boton} text-red-500`}><Trash2 size={14} /></button>
          )}
        </div>
      </div>
    </li>
  );
}

export default memo(LineaCarrito);
