// One line of the cart: price and its origin, list selector, quantity,
// amount with its discount, and the line's buttons.
import { memo } from 'react';
import { Minus, Plus, Percent, Replace, StickyNote, Trash2 } from 'lucide-react';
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
  const boton = 'min-h-11 min-w-11 rounded-md text-suave hover:bg-elevado hover:text-texto';
  // Two rows: what the line is and costs, then its controls. At 1024 × 768
  // at least four ordinary lines stand whole in the cart.
  return (
    <li data-clave={clave} className="rounded-xl border border-borde bg-elevado px-2.5 py-1">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0 flex-1">
          <p className="flex items-center gap-1.5 text-sm font-semibold leading-tight">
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
          <div className="flex flex-wrap items-center gap-1.5 text-xs leading-tight text-suave">
            <span>{dos(l.precio_unitario)} USD c/u</span>
            {l.precio_modificable && !enviada && !l.es_promo && <PrecioEditable linea={l} onFijar={acciones.fijarPrecioCustom} />}
            {usables && l.lista_origen && l.lista_origen !== 'base' && (
              <span className="rounded bg-indigo-500/15 px-1.5 text-[10px] font-semibold text-indigo-500">{insigniaOrigen(l)}</span>
            )}
          </div>
        </div>
        <div className="shrink-0 text-right leading-tight">
          {descuento > 0 ? (
            <p className="text-sm">
              <span className="mr-1 text-xs text-suave line-through">{dos(bruto)}</span>
              <span className="font-bold" data-testid="importe-linea">{dos(neto)}</span>
              <span className="ml-1 rounded bg-red-500/15 px-1 text-[10px] font-bold text-red-500">
                -{l.descuento_tipo === 'monto' ? `${dos(l.descuento_valor)} $` : `${l.descuento_valor}%`}
              </span>
            </p>
          ) : (
            <p className="text-sm font-bold" data-testid="importe-linea">{dos(neto)}</p>
          )}
          <p className="text-[11px] text-suave">Bs {bs(neto, tasa)}</p>
        </div>
      </div>
      {conSelector && (
        <select title="Seleccionar tarifa individual para este producto" aria-label="Seleccionar tarifa individual para este producto"
          value={valorSelector} onChange={(e) => acciones.elegirListaLinea(clave, e.target.value)}
          className="mt-1 min-h-11 w-full rounded-lg border border-borde bg-pozo px-2 text-xs">
          <option value={ELECCION_AUTOMATICA}>{textoAutomatico(l)}</option>
          <option value="">Precio Base (${dos(producto?.precio_venta ?? l.precio_unitario)})</option>
          {activas.map((x) => (
            <option key={x.id} value={x.id}>{x.nombre} (${dos(precioEnLista(producto?.precio_venta ?? l.precio_unitario, x, producto?.precios_listas?.[x.id]))})</option>
          ))}
        </select>
      )}
      <div className="flex items-center justify-between gap-1">
        {enviada ? (
          <span title="Plato ya enviado a cocina. Para agregar unidades adicionales selecciónalo en el catálogo." className="rounded-lg bg-pozo px-2.5 py-1 text-sm font-bold">{l.cantidad}</span>
        ) : (
          <div className="flex items-center">
            <button type="button" aria-label="Restar uno" onClick={() => acciones.cambiarCantidad(clave, -1)} className={boton}><Minus size={14} className="mx-auto" /></button>
            <span className="min-w-8 text-center text-sm font-bold" data-testid="cantidad-linea">{l.cantidad}</span>
            <button type="button" aria-label="Sumar uno" onClick={() => acciones.cambiarCantidad(clave, 1)} className={boton}><Plus size={14} className="mx-auto" /></button>
          </div>
        )}
        <div className="flex gap-1">
          {similares > 0 && !enviada && (
            <button type="button" title={`Cambiar por producto similar (${similares} alternativas disponibles)`} onClick={() => acciones.abrirSimilares(clave)} className={boton}><Replace size={14} className="mx-auto" /></button>
          )}
          <button type="button" title="Aplicar descuento a este producto" aria-label="Aplicar descuento a este producto" onClick={() => onDescuento(clave)} className={boton}><Percent size={14} className="mx-auto" /></button>
          <button type="button" title="Agregar o editar nota del producto" aria-label="Agregar o editar nota del producto" onClick={() => acciones.abrirNota(clave)} className={boton}><StickyNote size={14} className="mx-auto" /></button>
          {enviada ? (
            <button type="button" title="Cancelar producto en comanda" aria-label="Cancelar producto en comanda" onClick={() => onCancelar(clave)} className={`${boton} text-red-500`}><Trash2 size={14} className="mx-auto" /></button>
          ) : (
            <button type="button" title="Eliminar ítem" aria-label="Eliminar ítem" onClick={() => acciones.quitarLinea(clave)} className={`${boton} text-red-500`}><Trash2 size={14} className="mx-auto" /></button>
          )}
        </div>
      </div>
      {l.comentario && <p className="mt-1 text-[11px] whitespace-pre-line text-amber-500">{l.comentario}</p>}
    </li>
  );
}

export default memo(LineaCarrito);
