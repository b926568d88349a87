// The right column: price list, table and waiter, customer, and the grids
// of actions and payment methods.
import { useEffect, useRef } from 'react';
import { Armchair, Lock, UserRound } from 'lucide-react';
import EntradaCliente from '../venta/EntradaCliente.jsx';
import { CLASES_METODO, botonesPago, tipoMetodo } from './metodosRapidos.js';

const boton = 'min-h-11 btn-tactile flex flex-col items-center justify-center rounded-xl border border-[var(--e-borde)] bg-[var(--e-cabecera)] px-1 py-1.5 text-xs font-bold disabled:opacity-40';
const tecla = 'text-[10px] font-black text-[var(--e-acento)]';

function Boton({ etiqueta, texto, ...resto }) {
  return (
    <button type="button" className={boton} {...resto}>
      {etiqueta && <span className={tecla}>{etiqueta}</span>}
      <span>{texto}</span>
    </button>
  );
}

function SelectorTarifaOrden({ estado, onElegir }) {
  return (
    <label className="block text-[11px] font-semibold text-[var(--e-suave)]"> Tarifa
      <select title="Lista de precios general de la orden" aria-label="Lista de precios general de la orden" value={estado.listaGlobalId}
        onChange={(e) => onElegir(e.target.value)} className="mt-0.5 w-full rounded-lg border border-[var(--e-borde)] bg-[var(--e-fondo)] px-2 py-1 text-xs">
        <option value="">Automática / Cliente</option>
        {estado.listasPrecios.filter((l) => l.estado_activo !== false).map((l) => (
          <option key={l.id} value={l.id}>{l.nombre}{Number(l.cantidad_minima) >= 2 ? ` (${l.cantidad_minima}+ uds)` : ''}</option>
        ))}
      </select>
    </label>
  );
}

const TEXTOS_CLIENTE = {
  documento: 'Cédula / RIF (F6)...',
  tituloTarifaFija: 'Tarifa predeterminada del cliente',
  baseTarifaFija: 'Precio Base',
};

// The counter's customer entry; here a click outside it closes its
// suggestions and a chosen customer hands the keyboard back to the search.
function ClienteEstandar({ venta, a }) {
  const caja = useRef(null);
  const { cerrarSugerencias } = venta.acciones;
  const abierta = venta.estado.dropdownClientes;
  useEffect(() => {
    if (!abierta) return undefined;
    const alPulsar = (e) => { if (!caja.current?.contains(e.target)) cerrarSugerencias(); };
    document.addEventListener('mousedown', alPulsar);
    return () => document.removeEventListener('mousedown', alPulsar);
  }, [abierta, cerrarSugerencias]);
  return (
    <div ref={caja} onClickCapture={(e) => { if (e.target.closest?.('[role="option"]')) setTimeout(a.enfocarBusqueda, 0); }}>
      <EntradaCliente venta={venta} guardando={a.guardandoCliente} onGuardar={a.guardarCliente} textos={TEXTOS_CLIENTE} />
    </div>
  );
}

// `a`: what each button does, from the layout.
export default function ColumnaAcciones({ venta, restaurante, usables, haySeleccion, guardando, cuentasGuardadas, precuentaPendiente, a }) {
  const { estado } = venta;
  const vacio = estado.carrito.length === 0;
  return (
    <div className="flex min-h-0 flex-col gap-2 overflow-y-auto p-2">
      {usables && <SelectorTarifaOrden estado={estado} onElegir={venta.acciones.elegirListaGlobal} />}
      {restaurante && a.Campos && <a.Campos venta={venta} rubro="restaurante" disposicion="estandar" abrirDialogo={a.abrirDialogo} showToast={a.showToast} />}
      {restaurante && !a.Campos && (
        // The tables and waiters come with their own module.
        <div className="grid grid-cols-2 gap-1.5">
          <button type="button" onClick={() => a.pendiente('Mesa')} className={`${boton} flex-row gap-1.5`}><Armchair size={14} /> Mesa (opc)...</button>
          <button type="button" onClick={() => a.pendiente('Mesero')} className={`${boton} flex-row gap-1.5`}><UserRound size={14} /> Sin mesero asignado</button>
        </div>
      )}
      <ClienteEstandar venta={venta} a={a} />

      <div className="grid grid-cols-5 gap-1.5" role="group" aria-label="Acciones">
        <Boton texto="Eliminar" disabled={!haySeleccion} onClick={a.eliminar} />
        <Boton etiqueta="F3" texto="Buscar" onClick={a.buscar} />
        <Boton etiqueta="F4" texto="Cant." disabled={!haySeleccion} onClick={a.cantidad} />
        <Boton etiqueta="F7" texto="Nota" disabled={vacio} onClick={a.nota} />
        <Boton etiqueta="F8" texto="Nueva" title="Guardar orden actual sin imprimir e iniciar nueva venta (F8)" onClick={a.nueva} />
      </div>

      <div className="grid grid-cols-3 gap-1.5" role="group" aria-label="Métodos de pago">
        {botonesPago(estado.metodos).map(({ nombre, tecla: t }) => (
          <button key={nombre} type="button" disabled={vacio} onClick={() => a.cobrar(nombre)} data-tipo={tipoMetodo(nombre)}
            className={`min-h-12 btn-tactile flex flex-col items-center justify-center rounded-xl px-1 py-1.5 text-xs font-bold disabled:opacity-40 ${CLASES_METODO[tipoMetodo(nombre)]}`}>
            {t && <span className="text-[10px] font-black opacity-80">{t}</span>}
            <span>{nombre}</span>
          </button>
        ))}
      </div>

      <div className="grid grid-cols-5 gap-1.5" role="group" aria-label="Orden">
        <Boton etiqueta="F2" texto="Descuento" disabled={vacio} onClick={a.descuento} />
        {restaurante
          ? <Boton texto="Guardar" title="Guardar cuenta en mesa sin imprimir a cocina" disabled={vacio || guardando} onClick={a.guardar} />
          : <Boton etiqueta="F7" texto="Nota" disabled={vacio} onClick={a.nota} />}
        <Boton texto="Precuenta" title="Imprimir Pre-cuenta para el cliente" disabled={vacio || precuentaPendiente} onClick={a.precuenta} />
        <span className="relative grid">
          <Boton etiqueta="F9" texto={restaurante ? 'Comanda' : 'Guardar ve...'} disabled={vacio || guardando} onClick={a.f9}
            title={restaurante ? 'Imprimir comanda a cocina y guardar la cuenta (F9)' : 'Guardar orden sin imprimir e iniciar nueva venta (F9)'} />
          {cuentasGuardadas > 0 && (
            <span aria-label="Cuentas guardadas" className="absolute -top-1.5 -right-1.5 rounded-full bg-red-600 px-1.5 text-[10px] font-black text-white">{cuentasGuardadas}</span>
          )}
        </span>
        <Boton texto="Reembolso" onClick={a.reembolso} />
      </div>

      <div className="mt-auto grid grid-cols-[1fr_2fr_1fr] gap-1.5">
        <button type="button" title="Bloquear caja / Cerrar turno" onClick={a.bloquear} className={`${boton} flex-row gap-1.5`}><Lock size={14} /> Bloquear</button>
        <button type="button" data-tour="pos-boton-cobrar" disabled={vacio} onClick={() => a.cobrar('')}
          className="min-h-12 btn-tactile flex flex-col items-center justify-center rounded-xl bg-green-600 text-white disabled:opacity-40">
          <span className="text-[10px] font-black opacity-80">F10</span><span className="text-lg font-black">Pago</span>
        </button>
        <button type="button" title="Anular / Vaciar orden actual" disabled={vacio} onClick={a.anular} className={`${boton} text-red-500`}>Anular</button>
      </div>
    </div>
  );
}
