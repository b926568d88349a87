// "Historial de Ventas": this till's or the whole branch's sales for a
// range of dates, filtered and searched, with the selected sale's lines
// and payments, its reprint and its page in the back office.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import { llamar, ofrece } from '../../core/puente/puente.js';
import { fechaHoyEmpresa } from '../../core/fechas/index.js';
import { avisoSistema } from '../../core/dialogos/confirmar.js';
import { tasaEfectiva } from '../../core/marco/tasa.js';
import { recortar, textoDeError } from '../../core/texto/texto.js';
import { ALCANCE, useAlVolverLaNube, useAlcanceNube } from '../../core/nube/alcanceNube.js';
import AvisoNube from '../../core/nube/AvisoNube.jsx';
import DialogoDetalleVenta from '../dialogos/DialogoDetalleVenta.jsx';
import DialogoCorregirPagos from '../dialogos/DialogoCorregirPagos.jsx';
import DialogoReembolso from '../dialogos/DialogoReembolso.jsx';
import { metodosDistintos } from '../dialogos/correccion.js';
import BarraHistorial from './BarraHistorial.jsx';
import TablaDocumentos from './TablaDocumentos.jsx';
import PanelDetalle from './PanelDetalle.jsx';
import {
  argumentosRecibo, cargarLineas, cargarPagos, dosDecimales, filtrarFilas, indexarFilas, pagosReimpresion,
  rangoMesActual, reembolsoPermitido, tasaReimpresion, totalesPie,
} from './historial.js';

export const TEXTO_SIN_CONEXION = 'Modo sin conexión: mostrando historial local.';
export const TEXTO_NUBE_HISTORIAL = 'Sin conexión con la nube: se muestran las ventas de esta caja. Las de las demás cajas se completarán cuando responda.';
export const TEXTO_CONSULTANDO_SEDE = 'Consultando las ventas de todas las cajas en la nube… Mientras tanto se muestran las de esta caja.';
export const TEXTO_REEMBOLSO_SEDE = 'Esta venta pertenece a la nube (Sede). Para reversar una venta externa o global, por favor anúlala desde Tarvo Web. Los reembolsos de caja solo se pueden hacer en la máquina donde se originó.';
export const TEXTO_RECIBO_VACIO = 'No se encontraron artículos para esta venta. No se imprimió el recibo vacío.';

const FILTROS_VACIOS = { id: '', usuario: '', cliente: '', metodo: '' };
const enLinea = () => typeof navigator === 'undefined' || navigator.onLine !== false;
const sinAviso = () => {};

export default function HistorialVentas({ zonaHoraria, mostrarAviso = sinAviso, showToast, onVista, tasa, venta, cajero, onVentaCorregida }) {
  const puente = usePuenteApp();
  const [modo, setModo] = useState('local');
  const [fechas, setFechas] = useState(() => {
    const hoy = fechaHoyEmpresa('America/Caracas');
    return { desde: hoy, hasta: hoy };
  });
  const [lista, setLista] = useState([]);
  const [filtros, setFiltros] = useState(FILTROS_VACIOS);
  const [seleccion, setSeleccion] = useState(null);
  const [lineas, setLineas] = useState([]);
  const [pagos, setPagos] = useState([]);
  const [cargando, setCargando] = useState(false);
  const [pestana, setPestana] = useState('articulos');
  const [dialogo, setDialogo] = useState(null);
  const turnoLista = useRef(0);
  const turnoSeleccion = useRef(0);

  const tasaActual = tasa ?? (venta?.estado ? tasaEfectiva(venta.estado.tasaOficial, venta.estado.puntosAjuste) : 1);
  const ops = useMemo(() => ({ ofrece, llamar, ObtenerDetallesNube: puente.ObtenerDetallesNube }), [puente]);

  const [consultandoNube, setConsultandoNube] = useState(false);
  const recargar = useCallback(async () => {
    const turno = ++turnoLista.current;
    const vigente = () => turno === turnoLista.current;
    const { desde, hasta } = fechas;
    setConsultandoNube(false);
    try {
      let deLaSede = null;
      if (modo === 'sede') {
        if (!enLinea()) {
          // The switch moves to this till, which loads its own list.
          setModo('local');
          mostrarAviso(false, TEXTO_SIN_CONEXION);
          return;
        }
        // The branch's list comes from the cloud, which may be slow or away:
        // this till's own sales are shown meanwhile, asked at the same time.
        deLaSede = puente.ObtenerHistorialNube(desde, hasta);
        deLaSede.catch(() => {});
        setConsultandoNube(true);
      }
      const propias = await puente.ObtenerHistorialVentas(desde, hasta);
      if (vigente()) setLista(Array.isArray(propias) ? propias : []);
      if (deLaSede) {
        const r = await deLaSede.finally(() => { if (vigente()) setConsultandoNube(false); });
        if (vigente()) setLista(Array.isArray(r) ? r : []);
      }
    } catch (e) {
      if (vigente()) mostrarAviso(false, `Error al cargar historial: ${textoDeError(e, '')}`);
    }
  }, [modo, fechas, puente, mostrarAviso]);

  // The branch's list fills in once the cloud answers again.
  const nube = useAlcanceNube();
  useAlVolverLaNube(nube, () => { if (modo === 'sede') recargar(); });

  useEffect(() => { recargar(); }, [recargar]);

  const buscar = useCallback(async (texto) => {
    if (recortar(texto).length < 2) return;
    const turno = ++turnoLista.current;
    try {
      const r = await puente.BuscarHistorialVentas(texto);
      if (turno === turnoLista.current && Array.isArray(r) && r.length) setLista(r);
    } catch (e) {
      console.error('Error buscando en el historial:', e);
    }
  }, [puente]);

  const cambiarFiltro = useCallback((campo, valor) => {
    setFiltros((f) => ({ ...f, [campo]: valor }));
    if ((campo === 'id' || campo === 'cliente') && recortar(valor).length >= 3) buscar(valor);
  }, [buscar]);

  // Lines and payments of `fila`; a newer selection makes these late.
  const cargarDetalle = useCallback(async (fila, conNube) => {
    const turno = ++turnoSeleccion.current;
    setCargando(true);
    setPagos([]);
    setLineas([]);
    try {
      const ls = await cargarLineas(ops, fila, { conNube });
      if (turno === turnoSeleccion.current) setLineas(ls);
      const ps = await cargarPagos(ops, fila);
      if (turno === turnoSeleccion.current) setPagos(ps);
    } finally {
      if (turno === turnoSeleccion.current) setCargando(false);
    }
  }, [ops]);

  const elegir = useCallback((fila) => {
    setSeleccion(fila);
    cargarDetalle(fila, true).catch((e) => console.error('Error cargando el documento:', e));
  }, [cargarDetalle]);

  const abrirDetalle = useCallback((fila) => {
    setSeleccion(fila);
    setDialogo('detalle');
    cargarDetalle(fila, enLinea()).catch(() => mostrarAviso(false, 'Error cargando detalles'));
  }, [cargarDetalle, mostrarAviso]);

  const indice = useMemo(() => indexarFilas(lista), [lista]);
  const filas = useMemo(() => filtrarFilas(indice, filtros), [indice, filtros]);
  const pie = useMemo(() => totalesPie(filas), [filas]);

  async function reimprimir() {
    const fila = seleccion;
    if (!fila) return;
    try {
      const guardados = await cargarPagos(ops, fila);
      const pagosRecibo = pagosReimpresion(guardados, fila);
      const tasaRecibo = tasaReimpresion(fila, guardados, tasaActual);
      const ls = lineas.length ? lineas : await cargarLineas(ops, fila);
      if (!ls.length) {
        mostrarAviso(false, TEXTO_RECIBO_VACIO);
        return;
      }
      await llamar('ImprimirRecibo', ...argumentosRecibo(fila, ls, pagosRecibo, tasaRecibo, cajero));
      mostrarAviso(true, 'Reimprimiendo recibo...');
    } catch (e) {
      mostrarAviso(false, textoDeError(e, 'Error al reimprimir el recibo'));
    }
  }

  async function abrirPdf() {
    if (!seleccion) return;
    try {
      await puente.AbrirVentaEnWeb(seleccion.id);
    } catch (e) {
      mostrarAviso(false, textoDeError(e, 'No se pudo abrir la venta en Tarvo Web'));
    }
  }

  // The correction opens with the payments already loaded, else reads them.
  const [pagosCorreccion, setPagosCorreccion] = useState([]);
  const [lineasReembolso, setLineasReembolso] = useState([]);
  const metodos = venta?.estado?.metodos ?? [];

  async function abrirCorreccion(conPagos) {
    const fila = seleccion;
    if (!fila) return;
    let ps = conPagos ?? pagos;
    if (!ps.length) ps = await cargarPagos(ops, fila).catch(() => []);
    setPagosCorreccion(ps ?? []);
    setDialogo('metodo');
  }

  async function reembolsar() {
    if (!reembolsoPermitido(seleccion)) return;
    if (modo === 'sede') {
      avisoSistema(TEXTO_REEMBOLSO_SEDE);
      return;
    }
    const fila = seleccion;
    const ls = lineas.length ? lineas : await cargarLineas(ops, fila).catch(() => []);
    setLineasReembolso(ls ?? []);
    setDialogo('reembolso');
  }

  // After a save the detail and the row show what was sent.
  function alGuardarPagos({ pagos: enviados, propina }) {
    const cambio = { metodos_pago: metodosDistintos(enviados), propina };
    setPagos(enviados);
    setSeleccion((f) => (f ? { ...f, ...cambio } : f));
    setLista((l) => l.map((f) => (f.id === seleccion?.id ? { ...f, ...cambio } : f)));
    recargar();
    onVentaCorregida?.();
  }

  function alReembolsar() {
    recargar();
    onVentaCorregida?.();
  }

  const cambiarModo = (m) => {
    turnoSeleccion.current++;
    setModo(m);
    setSeleccion(null);
    setLineas([]);
    setPagos([]);
    setCargando(false);
  };
  const ponerFechas = (desde, hasta) => setFechas({ desde, hasta });
  const hoy = () => { const d = fechaHoyEmpresa(zonaHoraria); ponerFechas(d, d); };
  const mes = () => ponerFechas(...rangoMesActual());

  return (
    <div className="flex h-full min-h-0 flex-col gap-3 p-3 lg:p-4">
      <BarraHistorial
        modo={modo}
        onModo={cambiarModo}
        desde={fechas.desde}
        hasta={fechas.hasta}
        onFechas={ponerFechas}
        onHoy={hoy}
        onMes={mes}
        conSeleccion={seleccion != null}
        reembolsoActivo={reembolsoPermitido(seleccion)}
        onPdf={abrirPdf}
        onRecibo={reimprimir}
        onMetodo={() => abrirCorreccion()}
        onReembolso={reembolsar}
        onSalir={() => onVista?.('catalogo')}
      />
      <AvisoNube alcance={nube} texto={modo === 'sede' ? TEXTO_NUBE_HISTORIAL : undefined} />
      {consultandoNube && nube !== ALCANCE.fuera && (
        <p role="status" className="rounded-lg border border-borde px-3 py-2 text-sm text-suave">{TEXTO_CONSULTANDO_SEDE}</p>
      )}
      <TablaDocumentos
        lista={lista}
        filas={filas}
        filtros={filtros}
        onFiltro={cambiarFiltro}
        onBuscar={buscar}
        seleccionId={seleccion?.id}
        tasaActual={tasaActual}
        zona={zonaHoraria}
        onElegir={elegir}
        onAbrir={abrirDetalle}
      />
      <PanelDetalle pestana={pestana} onPestana={setPestana} seleccion={seleccion} cargando={cargando} lineas={lineas} pagos={pagos} />
      {/* The day's figures: no floating notice stands over them. */}
      <footer data-no-cubrir className="flex flex-wrap gap-x-6 gap-y-1 rounded-xl border border-borde px-4 py-2 text-sm font-semibold">
        <span>Recuento de documentos: {pie.documentos}</span>
        <span>Propinas: ${dosDecimales(pie.propinas)} USD</span>
        <span>Total Ventas: ${dosDecimales(pie.total)} USD</span>
      </footer>
      <DialogoDetalleVenta
        abierto={dialogo === 'detalle'}
        venta={seleccion}
        lineas={lineas}
        pagos={pagos}
        zonaHoraria={zonaHoraria}
        onCerrar={() => setDialogo(null)}
        onEditarPagos={(ps) => abrirCorreccion(ps)}
      />
      <DialogoCorregirPagos
        abierto={dialogo === 'metodo'}
        venta={seleccion}
        pagos={pagosCorreccion}
        metodos={metodos}
        onCerrar={() => setDialogo(null)}
        onGuardado={alGuardarPagos}
        showToast={showToast}
      />
      <DialogoReembolso
        abierto={dialogo === 'reembolso'}
        venta={seleccion}
        lineas={lineasReembolso}
        metodos={metodos}
        onCerrar={() => setDialogo(null)}
        onReembolsado={alReembolsar}
        showToast={showToast}
      />
    </div>
  );
}
