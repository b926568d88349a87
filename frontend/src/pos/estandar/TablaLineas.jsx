// The order's lines as a table; the selected row carries its note and
// discount buttons.
import { ELECCION_AUTOMATICA } from '../precios/repreciarLinea.js';
import { precioEnLista } from '../precios/precioEnLista.js';
import { brutoLinea, claveLinea, descuentoLinea } from '../descuentos/totales.js';
import { textoAutomatico } from '../venta/LineaCarrito.jsx';
import { dos } from '../venta/formato.js';

const INSIGNIAS = { volumen: 'Volumen', cliente: 'Cliente', custom: 'Custom', manual_base: 'Base' };

function SelectorLista({ linea: l, producto, listas, onElegir }) {
  const base = producto?.precio_venta ?? l.precio_unitario;
  return (
    <span className="mt-1 flex items-center gap-1.5">
      <select title="Tarifa individual de este producto" aria-label="Tarifa individual de este producto"
        value={l.lista_manual ? l.lista_precio_id ?? '' : ELECCION_AUTOMATICA} onClick={(e) => e.stopPropagation()}
        onChange={(e) => onElegir(claveLinea(l), e.target.value)}
        className="rounded border border-[var(--e-borde)] bg-[var(--e-fondo)] px-1 py-0.5 text-[11px]">
        <option value={ELECCION_AUTOMATICA}>{textoAutomatico(l)}</option>
        <option value="">Precio Base (${dos(base)})</option>
        {listas.filter((x) => x.estado_activo !== false).map((x) => (
          <option key={x.id} value={x.id}>{x.nombre} (${dos(precioEnLista(base, x, producto?.precios_listas?.[x.id]))})</option>
        ))}
      </select>
      {l.lista_origen && l.lista_origen !== 'base' && (
        <span className="rounded bg-indigo-500/15 px-1 text-[10px] font-semibold text-indigo-400">{INSIGNIAS[l.lista_origen] ?? 'Tarifa'}</span>
      )}
    </span>
  );
}

function Fila({ linea: l, numero, seleccionada, producto, listas, usables, onSeleccionar, onNota, onDescuento, onLista }) {
  const bruto = brutoLinea(l);
  const descuento = descuentoLinea(l);
  const conSelector = usables && !l.impreso_cocina && !l.es_promo && producto?.aplica_listas_precios !== false;
  const chico = 'rounded border border-[var(--e-borde)] px-1.5 py-0.5 text-[10px] font-bold hover:bg-[var(--e-cabecera)]';
  return (
    <tr aria-selected={seleccionada} onClick={onSeleccionar}
      className={`cursor-pointer border-b border-[var(--e-borde)] align-top ${seleccionada ? 'bg-[var(--e-seleccion)]' : ''}`}>
      <td className="px-2 py-1.5">
        <span className="flex flex-wrap items-center gap-1.5">
          <span className="font-semibold"><span className="text-[var(--e-suave)]">+</span> {l.nombre}</span>
          {seleccionada && (
            <>
              <button type="button" title="Agregar o editar nota / comentario" onClick={(e) => { e.stopPropagation(); onNota(); }} className={chico}>{l.comentario ? 'Nota' : '+ Nota'}</button>
              <button type="button" title="Descuento a este producto" onClick={(e) => { e.stopPropagation(); onDescuento(); }} className={chico}>{descuento > 0 ? 'Desc' : '+ Desc'}</button>
            </>
          )}
        </span>
        <span className="block text-[11px] text-[var(--e-suave)]">
          #{numero} · {l.codigo_barras ? `SKU: ${l.codigo_barras}` : `ID: ${String(l.producto_id ?? '').slice(0, 6)}`}
        </span>
        {l.comentario && <span className="block text-[11px] whitespace-pre-line text-amber-500">{l.comentario}</span>}
        {descuento > 0 && (
          <span className="block text-[11px] text-red-500">
            Desc: -${dos(descuento)} ({l.descuento_tipo === 'monto' ? 'fijo' : `${l.descuento_valor}%`})
          </span>
        )}
        {conSelector && <SelectorLista linea={l} producto={producto} listas={listas} onElegir={onLista} />}
      </td>
      <td className="px-2 py-1.5 text-center font-bold" data-testid="cantidad-linea">{l.cantidad}</td>
      <td className="px-2 py-1.5 text-right">${dos(l.precio_unitario)}</td>
      <td className="px-2 py-1.5 text-right" data-testid="importe-linea">
        {descuento > 0 ? (
          <>
            <span className="block text-xs text-[var(--e-suave)] line-through">${dos(bruto)}</span>
            <span className="font-bold">${dos(bruto - descuento)}</span>
          </>
        ) : <span className="font-bold">${dos(bruto)}</span>}
      </td>
    </tr>
  );
}

export default function TablaLineas({ venta, seleccion, usables, onSeleccionar, onNota, onDescuento }) {
  const { estado, acciones } = venta;
  return (
    <div className="min-h-0 flex-1 overflow-auto rounded-xl border border-[var(--e-borde)] bg-[var(--e-panel)]">
      <table className="w-full text-sm" aria-label="Líneas de la orden">
        <thead className="sticky top-0 bg-[var(--e-cabecera)] text-left text-xs text-[var(--e-suave)]">
          <tr>
            <th className="px-2 py-1.5">Nombre del producto</th>
            <th className="px-2 py-1.5 text-center" title="Cantidad">Cant.</th>
            <th className="px-2 py-1.5 text-right">Precio</th>
            <th className="px-2 py-1.5 text-right">Total</th>
          </tr>
        </thead>
        <tbody>
          {estado.carrito.length === 0 ? (
            <tr>
              <td colSpan={4} className="px-4 py-12 text-center text-[var(--e-suave)]">
                <p className="font-semibold">No hay artículos</p>
                <p className="mt-1 text-xs">Agregue productos a la orden usando código de barras, código o presione F3 para buscar en catálogo</p>
              </td>
            </tr>
          ) : estado.carrito.map((l, i) => (
            <Fila key={claveLinea(l)} linea={l} numero={i + 1} seleccionada={i === seleccion}
              producto={venta.productoDe?.(l.producto_id)} listas={estado.listasPrecios} usables={usables}
              onSeleccionar={() => onSeleccionar(i)} onNota={() => onNota(l)} onDescuento={() => onDescuento(l)}
              onLista={acciones.elegirListaLinea} />
          ))}
        </tbody>
      </table>
    </div>
  );
}
