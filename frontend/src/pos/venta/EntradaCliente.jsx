// The cart's customer block: a registered customer picked, or the entry with
// its suggestions, edit mode and save button.
import { Pencil, UserX } from 'lucide-react';
import { recortar } from '../../core/texto/texto.js';
import { listasUsables } from '../precios/repreciarLinea.js';
import { nombreTarifa } from '../precios/tarifaCliente.js';

const activas = (listas) => listas.filter((l) => l.estado_activo !== false);
// The grid's texts; the standard layout passes its own.
export const TEXTOS_MOSTRADOR = {
  documento: 'Cédula / RIF...',
  tituloTarifaFija: 'Tarifa predeterminada asignada a este cliente',
  baseTarifaFija: 'Precio Base (Estándar)',
};

const campo = 'min-h-11 w-full rounded-lg border border-borde bg-pozo px-2.5 py-1.5 text-sm outline-none focus:border-indigo-500';

function SelectorTarifa({ titulo, base = 'Precio Base (Estándar)', valor, listas, onElegir, deshabilitado }) {
  return (
    <select title={titulo} aria-label={titulo} value={valor} disabled={deshabilitado} onChange={(e) => onElegir(e.target.value)} className={`${campo} min-w-0 py-1 text-xs`}>
      <option value="">{base}</option>
      {activas(listas).map((l) => <option key={l.id} value={l.id}>{l.nombre}</option>)}
    </select>
  );
}

export default function EntradaCliente({ venta, guardando, onGuardar, textos = TEXTOS_MOSTRADOR }) {
  const { estado, acciones, campoCliente } = venta;
  const usables = listasUsables(estado);
  const { clienteId, clienteNombre, clienteDocumento, clienteTelefono, modoEdicion } = estado;

  // One row, so that the cart keeps its four lines in sight: the customer,
  // the customer's fixed list and the two buttons.
  if (clienteId && !modoEdicion) {
    return (
      <div className="flex items-center gap-2 rounded-xl border border-borde bg-elevado px-2.5 py-0.5">
        <div className="min-w-0 flex-1">
          <p className="truncate text-sm font-bold" title={clienteNombre}>{clienteNombre}</p>
          <p className="truncate text-xs text-suave">CI: {clienteDocumento}{clienteTelefono ? <> · {clienteTelefono}</> : null}</p>
        </div>
        {usables && (
          <label className="flex w-[38%] shrink-0 items-center gap-1 text-[11px] leading-3 font-semibold text-suave"><span className="w-9 shrink-0"> Tarifa fija</span>
            <SelectorTarifa titulo={textos.tituloTarifaFija} base={textos.baseTarifaFija} valor={estado.listaClienteId} listas={estado.listasPrecios}
              onElegir={acciones.elegirListaCliente} deshabilitado={estado.guardandoListaCliente} />
          </label>
        )}
        <div className="flex shrink-0">
          <button type="button" title="Modificar datos del cliente" aria-label="Modificar datos del cliente" onClick={acciones.entrarEdicion} className="min-h-11 min-w-11 rounded p-1.5 text-suave hover:text-texto"><Pencil size={14} className="mx-auto" /></button>
          <button type="button" title="Quitar cliente seleccionado" aria-label="Quitar cliente seleccionado" onClick={acciones.quitarCliente} className="min-h-11 min-w-11 rounded p-1.5 text-red-500"><UserX size={14} className="mx-auto" /></button>
        </div>
      </div>
    );
  }

  const completo = recortar(clienteDocumento) !== '' && recortar(clienteNombre) !== '';
  const alEnter = (fn) => (e) => { if (e.key === 'Enter') { e.preventDefault(); fn(); } };
  const sugerencias = estado.dropdownClientes ? estado.sugerenciasClientes : [];
  return (
    <div className="relative">
      {modoEdicion && (
        <div className="mb-1.5 flex items-center justify-between text-xs font-semibold text-amber-500">
          <span> Modificando Cliente</span>
          <button type="button" onClick={acciones.cancelarEdicion} className="min-h-11 min-w-11 text-suave hover:text-texto">Cancelar</button>
        </div>
      )}
      {/* One row: the cart keeps its height for the lines. */}
      <div className="flex items-center gap-1.5">
        <input ref={campoCliente} className={`${campo} !w-[30%] shrink-0`} placeholder={textos.documento} value={clienteDocumento} aria-busy={estado.buscandoCliente}
          onChange={(e) => acciones.escribirCliente('documento', e.target.value)} onFocus={acciones.mostrarSugerencias}
          onKeyDown={alEnter(acciones.buscarPorDocumento)} />
        <input className={`${campo} !w-[24%] shrink-0`} placeholder="Teléfono (opc)..." value={clienteTelefono}
          onChange={(e) => acciones.escribirCliente('telefono', e.target.value)} onKeyDown={alEnter(onGuardar)} />
        <input className={`${campo} min-w-0 flex-1`} placeholder="Nombre y Apellido del Cliente..." value={clienteNombre}
          onChange={(e) => acciones.escribirCliente('nombre', e.target.value)} onFocus={acciones.mostrarSugerencias}
          onKeyDown={alEnter(onGuardar)} />
        {!clienteId && !recortar(clienteDocumento) && recortar(clienteNombre) && (
          <span className="shrink-0 rounded bg-amber-500/15 px-1.5 py-0.5 text-[10px] font-bold text-amber-500">Ocasional</span>
        )}
        {completo && (
          <button type="button" disabled={guardando} onClick={onGuardar} title={modoEdicion ? 'Guardar cambios del cliente' : 'Registrar cliente'}
            className="min-h-11 min-w-11 shrink-0 rounded-lg bg-indigo-600 px-2.5 py-1.5 text-xs font-bold text-white disabled:opacity-50">
            {modoEdicion ? 'Guardar' : 'Registrar'}
          </button>
        )}
      </div>
      {usables && (modoEdicion || completo) && (
        <label className="mt-2 block text-[11px] font-semibold text-suave"> Tarifa cliente
          <SelectorTarifa titulo="Tarifa del cliente" valor={estado.listaClienteId} listas={estado.listasPrecios} onElegir={acciones.elegirListaEntrada} />
        </label>
      )}
      {sugerencias.length > 0 && (
        <div role="listbox" aria-label="Clientes Registrados" className="absolute right-0 left-0 z-20 mt-1 max-h-64 overflow-y-auto rounded-xl border border-borde bg-panel shadow-xl">
          <p className="px-3 py-1.5 text-[11px] font-bold text-suave">Clientes Registrados ({sugerencias.length})</p>
          {sugerencias.map((c) => (
            <button key={c.id} type="button" role="option" aria-selected={false} onMouseDown={(e) => e.preventDefault()} onClick={() => acciones.elegirSugerencia(c)}
              className="min-h-11 min-w-11 block w-full px-3 py-1.5 text-left text-sm hover:bg-elevado">
              <span className="font-semibold">{c.nombre}</span>
              {c.lista_precio_id && <span className="ml-1.5 rounded bg-indigo-500/15 px-1 text-[10px] text-indigo-500">{nombreTarifa(estado.listasPrecios, c.lista_precio_id)}</span>}
              <span className="block text-xs text-suave">CI: {c.rif_cedula}{c.telefono ? ` · Tel: ${c.telefono}` : ''}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
