// The branch's receivables: its debtors, the chosen one's open debts with
// their products, and payments against one debt or spread over all of them.
import { useCallback, useEffect, useRef, useState } from 'react';
import { CreditCard, RefreshCw, X } from 'lucide-react';
import { useAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import { usePuenteApp } from '../core/puente/usePuenteApp.js';
import { useOperacion } from '../core/puente/useOperacion.js';
import { ALCANCE, useAlVolverLaNube, useAlcanceNube } from '../core/nube/alcanceNube.js';
import AvisoNube from '../core/nube/AvisoNube.jsx';
import { dos, filtrarDeudas, metodosCobro, METODOS_BASE, redondear2, tasaDe, totalesSede } from './deudas/calculos.js';
import PanelDeudores from './deudas/PanelDeudores.jsx';
import TablaDeudas from './deudas/TablaDeudas.jsx';
import DialogoAbono from './deudas/DialogoAbono.jsx';

const mensajeDe = (e, siNo) => e?.message || (e ? String(e) : '') || siNo;
export const TEXTO_NUBE_DEUDAS = 'Sin conexión con la nube: se muestran las deudas guardadas en esta caja. Las de Tarvo Web y las demás cajas se completarán cuando responda.';
const SUFIJO = (r) => (r?.sincronizado_nube ? ' (Sincronizado en Nube ✓)' : ' (Encolado local ✓)');

export default function CuentasPorCobrar() {
  const puente = usePuenteApp();
  const { ajustes } = useAjustes();
  const tasa = tasaDe(ajustes);
  const [deudores, setDeudores] = useState([]);
  const [seleccionado, setSeleccionado] = useState(null);
  const [deudas, setDeudas] = useState([]);
  const [busqueda, setBusqueda] = useState('');
  const [filtro, setFiltro] = useState('');
  const [cargandoLista, setCargandoLista] = useState(false);
  const [cargandoDetalle, setCargandoDetalle] = useState(false);
  const [aviso, setAviso] = useState(null);
  const [metodos, setMetodos] = useState(METODOS_BASE);
  const [dialogo, setDialogo] = useState(null); // {modo, deuda}
  const pagoUna = useOperacion('RegistrarPagoDeuda');
  const pagoGlobal = useOperacion('RegistrarAbonoGlobalSede');
  const seleccionRef = useRef(null);
  const alcanceRef = useRef(null);

  useEffect(() => {
    if (!aviso) return undefined;
    const t = setTimeout(() => setAviso(null), 5000);
    return () => clearTimeout(t);
  }, [aviso]);

  const cargarDeudas = useCallback(async (deudor, conEspera = true) => {
    seleccionRef.current = deudor;
    setSeleccionado(deudor);
    const vigente = () => seleccionRef.current === deudor;
    const poner = (lista) => { if (vigente()) setDeudas(Array.isArray(lista) ? lista : []); };
    if (conEspera) setCargandoDetalle(true);
    // This till's debts show at once; the list with the cloud's, which may
    // take its time, replaces them when it comes.
    const completa = puente.ObtenerDetalleDeudaClienteSede(deudor.cliente_id, deudor.nombre_cliente);
    completa.catch(() => {});
    try {
      if (conEspera) {
        poner(await puente.ObtenerDeudasLocalesCliente(deudor.cliente_id));
        if (vigente()) setCargandoDetalle(false);
      }
      poner(await completa);
    } catch (e) {
      if (vigente()) setAviso({ ok: false, texto: `Error cargando facturas del cliente: ${mensajeDe(e, '')}` });
    } finally {
      if (vigente()) setCargandoDetalle(false);
    }
  }, [puente]);

  // `conEspera`: the lists show their loading state while read.
  const cargar = useCallback(async (clave, avisoNube = false, conEspera = true) => {
    if (conEspera) setCargandoLista(true);
    try {
      const nombres = await puente.ObtenerMetodosPago();
      if (Array.isArray(nombres) && nombres.length > 0) setMetodos(metodosCobro(nombres));
      const lista = (await puente.ObtenerClientesConDeudaSede()) ?? [];
      setDeudores(lista);
      const buscada = clave ?? seleccionRef.current?.cliente_id;
      const objetivo = lista.find((d) => d.cliente_id === buscada) ?? lista[0];
      if (objetivo) {
        await cargarDeudas(objetivo, conEspera);
      } else {
        seleccionRef.current = null;
        setSeleccionado(null);
        setDeudas([]);
      }
      if (avisoNube) {
        setAviso(alcanceRef.current === ALCANCE.fuera
          ? { ok: false, texto: `Sin conexión con la nube: deudas de esta caja actualizadas (${lista.length} clientes con saldo pendiente).` }
          : { ok: true, texto: `Deudas de la sede actualizadas desde la nube (${lista.length} clientes con saldo pendiente).` });
      }
    } catch (e) {
      setAviso({ ok: false, texto: `Error al consultar deudas de la sede: ${mensajeDe(e, '')}` });
    } finally {
      setCargandoLista(false);
    }
  }, [puente, cargarDeudas]);

  useEffect(() => { cargar(); }, [cargar]);

  // The cloud's debts fill in once it answers again.
  const nube = useAlcanceNube();
  alcanceRef.current = nube;
  useAlVolverLaNube(nube, () => cargar());

  const confirmar = async ({ usd, moneda, aplicado, resta, metodo, referencia, imprimir }) => {
    if (usd <= 0) {
      setAviso({ ok: false, texto: 'Ingresa un monto válido mayor a 0.' });
      return;
    }
    // Bolívars go as their exact dollar worth: cents rounded here would make
    // the payment and its receipt less (or more) than the bolívars received.
    const monto = moneda === 'Bs' ? usd : redondear2(usd);
    const deudor = seleccionado;
    const r = dialogo.modo === 'factura'
      ? await pagoUna.ejecutar(dialogo.deuda.id, monto, metodo, referencia, imprimir)
      : await pagoGlobal.ejecutar(deudor.cliente_id, deudor.nombre_cliente, monto, metodo, referencia, imprimir);
    if (r.ocupada) return;
    if (!r.ok) {
      setAviso({ ok: false, texto: mensajeDe(r.error, 'Error al registrar el pago') });
      return;
    }
    const v = r.valor ?? {};
    const abonado = v.monto_abonado ?? aplicado;
    const queda = v.nuevo_saldo ?? resta;
    let texto;
    if (dialogo.modo === 'factura') {
      texto = queda <= 0.009
        ? `Factura saldada por $${dos(abonado)} USD (${metodo})${SUFIJO(v)}`
        : `Abono de $${dos(abonado)} USD aplicado. Resta en factura: $${dos(queda)} USD${SUFIJO(v)}`;
    } else {
      texto = `Abono global de $${dos(abonado)} USD aplicado a ${v.facturas_afectadas ?? 1} factura(s) de ${deudor.nombre_cliente}. Saldo restante: $${dos(queda)} USD.`;
    }
    setDialogo(null);
    setAviso({ ok: true, texto });
    // What the payment changed shows at once; the lists are read again
    // behind it (the cloud's part may take its time).
    if (dialogo.modo === 'factura') {
      const id = dialogo.deuda.id;
      setDeudas((ds) => ds.flatMap((d) => (d.id !== id ? [d] : queda <= 0.009 ? [] : [{ ...d, monto_adeudado: queda }])));
    }
    const resto = (d) => ({ ...d, monto_adeudado: Math.max(0, redondear2(d.monto_adeudado - abonado)) });
    setSeleccionado((d) => (d && d.cliente_id === deudor?.cliente_id ? resto(d) : d));
    setDeudores((ls) => ls.map((d) => (d.cliente_id === deudor?.cliente_id ? resto(d) : d)));
    cargar(deudor?.cliente_id, false, false);
  };

  const cobrarFactura = useCallback((d) => setDialogo({ modo: 'factura', deuda: d }), []);
  const totales = totalesSede(deudores);
  const visibles = filtrarDeudas(deudas, filtro);
  const procesando = pagoUna.pendiente || pagoGlobal.pendiente;

  return (
    <div className="flex h-full min-h-0 flex-col gap-3">
      <header className="flex items-center justify-between gap-3">
        <div>
          <h2 className="flex items-center gap-2 text-xl font-bold"><CreditCard className="h-6 w-6" aria-hidden="true" />Cuentas por Cobrar de la Sede</h2>
          <p className="text-sm text-slate-500">Todas las deudas de los clientes de la sede: Tarvo Web, otros puntos de venta y este Tarvo POS.</p>
        </div>
        <div className="hidden gap-4 rounded-lg border border-borde bg-panel px-4 py-2 text-sm xl:flex">
          <span>Total Sede <b>${dos(totales.monto)}</b></span>
          <span>Clientes / Facturas <b>{deudores.length} cli • {totales.facturas} fac</b></span>
          <span>Tasa Activa <b>{dos(tasa)} Bs/$</b></span>
        </div>
        <button type="button" onClick={() => cargar(seleccionado?.cliente_id, true)} disabled={cargandoLista}
          className="flex h-11 items-center gap-2 rounded-lg bg-blue-600 px-4 text-sm font-bold text-white disabled:opacity-60">
          <RefreshCw className={`h-4 w-4 ${cargandoLista ? 'animate-spin' : ''}`} aria-hidden="true" />Actualizar Nube
        </button>
      </header>
      <AvisoNube alcance={nube} texto={TEXTO_NUBE_DEUDAS} />
      {aviso && (
        <div role={aviso.ok ? 'status' : 'alert'} className={`flex items-center justify-between rounded-lg px-4 py-2 text-sm ${aviso.ok ? 'bg-emerald-500/15 text-emerald-500' : 'bg-red-500/15 text-red-500'}`}>
          <span>{aviso.texto}</span>
          <button type="button" aria-label="Cerrar aviso" onClick={() => setAviso(null)} className="flex h-11 w-11 items-center justify-center"><X className="h-4 w-4" /></button>
        </div>
      )}
      <div className="flex min-h-0 flex-1 gap-3">
        <PanelDeudores deudores={deudores} busqueda={busqueda} onBuscar={setBusqueda} cargando={cargandoLista}
          seleccionado={seleccionado} onElegir={cargarDeudas} tasa={tasa} />
        <section aria-label="Facturas del cliente" className="flex min-h-0 flex-1 flex-col rounded-xl border border-borde bg-panel p-3">
          {!seleccionado ? (
            <p className="m-auto text-sm text-slate-500">Selecciona un cliente para ver y cobrar sus facturas pendientes.</p>
          ) : (
            <>
              <div className="flex flex-wrap items-center justify-between gap-2">
                <div>
                  <h3 className="text-lg font-bold uppercase">{seleccionado.nombre_cliente}
                    {seleccionado.rif_cedula ? <span className="ml-2 rounded bg-elevado px-2 text-xs">{seleccionado.rif_cedula}</span> : null}</h3>
                  <p className="text-sm">Deuda total en sede: <b>${dos(seleccionado.monto_adeudado)} USD</b> ({dos(seleccionado.monto_adeudado * tasa)} Bs) en {seleccionado.total_facturas} factura(s)</p>
                </div>
                <div className="flex gap-2">
                  <input type="search" value={filtro} onChange={(e) => setFiltro(e.target.value)} aria-label="Filtrar facturas"
                    placeholder="Filtrar factura, orden o producto..." className="h-11 w-56 rounded-lg border border-borde px-3 text-sm" />
                  <button type="button" disabled={deudas.length === 0} onClick={() => setDialogo({ modo: 'global' })}
                    className="h-11 rounded-lg bg-amber-500 px-3 text-sm font-bold text-white disabled:opacity-50">Abono Global Cliente</button>
                </div>
              </div>
              <div className="mt-2 min-h-0 flex-1 overflow-y-auto">
                {cargandoDetalle ? <p className="text-sm text-slate-500">Cargando facturas de {seleccionado.nombre_cliente}...</p>
                  : visibles.length === 0 ? <p className="text-sm text-slate-500">No hay facturas que coincidan con el filtro.</p>
                    : <TablaDeudas deudas={visibles} tasa={tasa} onCobrar={cobrarFactura} />}
              </div>
            </>
          )}
        </section>
      </div>
      {dialogo && (
        <DialogoAbono modo={dialogo.modo} deuda={dialogo.deuda} deudor={seleccionado} tasa={tasa} metodos={metodos}
          procesando={procesando} onCancelar={() => setDialogo(null)} onConfirmar={confirmar} />
      )}
    </div>
  );
}
