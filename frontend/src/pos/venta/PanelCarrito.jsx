// The cart panel of the visual mode: header, cart-wide list, customer,
// lines, totals and the action buttons.
import { useState } from 'react';
import { useLineaALaVista } from './useLineaALaVista.js';
import { Printer, ShoppingCart, Trash2 } from 'lucide-react';
import { useOperacion } from '../../core/puente/useOperacion.js';
import { textoDeError } from '../../core/texto/texto.js';
import { listasUsables } from '../precios/repreciarLinea.js';
import { claveLinea } from '../descuentos/totales.js';
import { bs, dos } from './formato.js';
import EntradaCliente from './EntradaCliente.jsx';
import LineaCarrito from './LineaCarrito.jsx';
import { formatoBs } from '../../core/texto/bolivares.js';

function TotalesCarrito({ totales, tasa, onQuitarDescuentos }) {
  const conDescuento = totales.descuentos > 0;
  return (
    <div className="min-w-0 flex-1 text-xs text-suave">
      {conDescuento && (
        <p className="flex items-center gap-1 text-red-500">
          <span>-${dos(totales.descuentos)} Desc.</span>
          <button type="button" title="Quitar todos los descuentos" aria-label="Quitar todos los descuentos" onClick={onQuitarDescuentos} className="min-h-11 min-w-11 rounded p-0.5 hover:bg-elevado"><Trash2 size={12} className="mx-auto" /></button>
          <span>Subtotal: ${dos(totales.bruto)}</span>
        </p>
      )}
      <p className="flex flex-wrap items-baseline gap-x-2 leading-tight">
        <span className="text-sm font-bold text-texto">Total</span>
        <span className="text-2xl font-black text-texto" data-testid="total-usd">{dos(totales.total)} USD</span>
      </p>
      <p className="flex flex-wrap items-baseline gap-x-2">
        <span className="text-sm" data-testid="total-bs">Bs {bs(totales.total, tasa)}</span>
        <span>Tasa: Bs {formatoBs(tasa)}</span>
      </p>
    </div>
  );
}

// `cuenta`: the open-account actions (saves, park, void, release), when present.
export default function PanelCarrito({ venta, cuenta, rubro, cajero, abrirDialogo, abrirDescuento, mostrarAviso }) {
  const { estado, acciones, totales, tasa } = venta;
  const precuenta = useOperacion('ImprimirPrecuenta');
  const [guardandoCliente, setGuardandoCliente] = useState(false);
  const usables = listasUsables(estado);
  const restaurante = rubro !== 'general';
  const vacio = estado.carrito.length === 0;
  const siguienteRonda = 1 + Math.max(0, ...estado.carrito.filter((l) => l.impreso_cocina).map((l) => Number(l.ronda) || 1));
  const pendiente = (titulo) => acciones.avisarProximamente(titulo);
  const accion = (nombre, titulo) => () => (cuenta ? cuenta[nombre]() : pendiente(titulo));
  const ocupado = Boolean(estado.ocupado);
  const pagada = Boolean(cuenta?.pagadaCargada());
  const soloCambios = Boolean(estado.ordenId) && !estado.carrito.some((l) => !l.impreso_cocina);
  const lista = useLineaALaVista(estado.carrito);

  const guardarCliente = async () => {
    if (guardandoCliente) return;
    setGuardandoCliente(true);
    try { await acciones.guardarCliente(); } finally { setGuardandoCliente(false); }
  };

  const imprimirPrecuenta = async () => {
    if (cuenta) { await cuenta.imprimirPrecuenta(); return; }
    const mesero = estado.meseros.find((m) => m.id === estado.meseroId)?.nombre ?? '';
    const r = await precuenta.ejecutar(estado.ordenId, estado.clienteNombre, mesero, cajero?.nombre || 'Cajero', venta.lineasParaEnviar(), totales.total, tasa);
    if (!r.ok && !r.ocupada) mostrarAviso?.(false, textoDeError(r.error, 'No se pudo imprimir la precuenta'));
  };

  const botonSecundario = 'min-h-11 min-w-11 btn-tactile rounded-xl border border-borde bg-elevado px-1 py-1 text-xs font-bold leading-tight disabled:opacity-40';
  return (
    <aside data-tour="pos-carrito-panel" aria-label="Carrito" className="flex min-h-0 w-full flex-col gap-1.5 rounded-2xl border border-borde bg-panel p-3">
      {/* One line whatever the order: the heading gives way, cut with its full text as title. */}
      <header className="flex items-center justify-between gap-2">
        <h2 title={estado.ordenId ? `Orden Abierta #${estado.ordenId.slice(0, 8)}` : undefined} className="flex min-w-0 items-center gap-2 text-sm font-bold whitespace-nowrap">
          <ShoppingCart size={16} className="shrink-0" />
          {estado.ordenId ? <span className="truncate">Orden Abierta <span className="text-suave">#{estado.ordenId.slice(0, 8)}</span></span> : 'Nueva Orden'}
        </h2>
        <div className="flex shrink-0 gap-1 whitespace-nowrap">
          <button type="button" title="Guardar venta en espera sin imprimir e iniciar nueva venta" onClick={accion('ponerEnEspera', 'Guardar venta en espera')} className="min-h-11 min-w-11 rounded-lg border border-borde px-2 py-1 text-[11px] font-semibold">F8 Nueva Venta</button>
          {!vacio && <button type="button" onClick={accion('vaciarCarrito', 'Vaciar carrito')} className="min-h-11 min-w-11 rounded-lg border border-red-500/40 px-2 py-1 text-[11px] font-semibold text-red-500">Vaciar carrito</button>}
        </div>
      </header>

      {usables && (
        <label className="flex items-center gap-2 text-[11px] font-semibold text-suave"><span className="shrink-0">Tarifa del carrito</span>
          <select title="Lista de precios general de la orden" aria-label="Lista de precios general de la orden" value={estado.listaGlobalId}
            onChange={(e) => acciones.elegirListaGlobal(e.target.value)} className="min-h-11 min-w-0 flex-1 rounded-lg border border-borde bg-pozo px-2 py-1 text-sm">
            <option value="">Automática / Cliente</option>
            {estado.listasPrecios.filter((l) => l.estado_activo !== false).map((l) => (
              <option key={l.id} value={l.id}>{l.nombre}{Number(l.cantidad_minima) >= 2 ? ` (${l.cantidad_minima}+ uds)` : ''}</option>
            ))}
          </select>
        </label>
      )}

      {cuenta?.Campos && <cuenta.Campos venta={venta} rubro={rubro} abrirDialogo={abrirDialogo} showToast={(texto, tipo) => mostrarAviso?.(tipo !== 'error', texto)} />}
      <EntradaCliente venta={venta} guardando={guardandoCliente} onGuardar={guardarCliente} />

      <ul ref={lista} className="min-h-0 flex-1 space-y-1 overflow-y-auto" aria-label="Líneas del carrito">
        {vacio ? (
          <li className="py-8 text-center text-suave">
            <p className="font-semibold">No hay artículos</p>
            <p className="mt-1 text-xs">Agregue productos a la orden usando código de barras, código o búsqueda presionando el botón F3</p>
          </li>
        ) : estado.carrito.map((l) => {
          const producto = venta.productoDe(l.producto_id);
          return (
            <LineaCarrito
              key={claveLinea(l)}
              linea={l}
              producto={producto}
              listas={estado.listasPrecios}
              usables={usables}
              restaurante={restaurante}
              ordenGuardada={Boolean(estado.ordenId)}
              siguienteRonda={siguienteRonda}
              tasa={tasa}
              similares={producto ? venta.contarSimilares(producto) : 0}
              acciones={acciones}
              onDescuento={(clave) => abrirDescuento?.({ ambito: 'unitario', clave })}
              onCancelar={(clave) => { acciones.pedirCancelacion(clave); abrirDialogo?.('cancelarLinea'); }}
            />
          );
        })}
      </ul>

      <div data-no-cubrir className="grid grid-cols-4 gap-1.5">
        {restaurante ? (
          <>
            <button type="button" disabled={vacio || ocupado} onClick={accion('guardarCocina', 'Comanda (Cocina)')} className={botonSecundario}>{soloCambios ? 'Guardar Mesa' : 'Comanda (Cocina)'}</button>
            <button type="button" disabled={vacio || ocupado} onClick={accion('guardarSinImprimir', 'Guardar sin imprimir')} className={botonSecundario}> Sin Imprimir</button>
          </>
        ) : (
          <>
            <button type="button" disabled={vacio || ocupado} onClick={accion('guardarSinImprimir', 'Guardar venta')} className={botonSecundario}> Guardar</button>
            <button type="button" disabled={vacio || ocupado} onClick={accion('guardarCocina', 'Despacho')} className={botonSecundario}> Despacho</button>
          </>
        )}
        <button type="button" disabled={vacio || precuenta.pendiente} onClick={imprimirPrecuenta} className={`min-h-11 min-w-11 ${botonSecundario} flex items-center justify-center gap-1`}>
          <Printer size={12} /> Precuenta
        </button>
        <button type="button" disabled={vacio} onClick={() => abrirDescuento?.({})} className={botonSecundario}>
          {totales.descuentos > 0 ? `-$${dos(totales.descuentos)}` : 'F2 Descuento'}
        </button>
      </div>
      <div data-no-cubrir className="flex items-center gap-2 border-t border-borde pt-1.5">
        <TotalesCarrito totales={totales} tasa={tasa} onQuitarDescuentos={acciones.quitarTodosLosDescuentos} />
        <button type="button" data-tour="pos-boton-cobrar" disabled={vacio} onClick={() => (pagada ? cuenta.liberarCargada() : abrirDialogo?.('cobrar'))}
          className="min-h-14 w-[45%] shrink-0 btn-tactile rounded-xl bg-green-600 px-2 py-2 text-base font-black text-white disabled:opacity-40">
          {pagada ? ' Finalizar Pagada (F10)' : restaurante ? 'COBRAR (F10)' : ' COBRAR (F10)'}
        </button>
      </div>
    </aside>
  );
}
