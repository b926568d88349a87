// The cash count's one owner: the date's figures (this till's and the
// branch cloud's), the rows being counted, their draft and the tills that
// count together. The screen's parts read what it answers and act through
// it; each result (loading, the 8-second refresh, a realtime change) lands
// on the state as it is when the result arrives.
import { useCallback, useEffect, useEffectEvent, useMemo, useRef, useState } from 'react';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import { useAjustes } from '../../core/ajustes/ProveedorAjustes.jsx';
import { useEstadoVivo } from '../../core/comun/useEstadoVivo.js';
import { fechaOperativaZona } from '../../core/fechas/zonaEmpresa.js';
import { useClienteNube } from '../nube/clienteNube.js';
import { ZONA_INICIAL, conMetodoNuevo, estadoInicial, recalcular } from './estadoCuadre.js';
import { TEXTO_FALLO_NUBE, enLinea, leerNube, sedeReal } from './lecturasNube.js';
import { cuadresDeFecha, leerClientesLocales, leerEsperadosLocales } from './lecturasLocales.js';
import { avisoFallos, cambiosLocales, cambiosNube, deAjustes, deNube, leerLocal } from './cargaCuadre.js';
import { posterioresA } from './filas.js';
import { useCanalCierre } from './useCanalCierre.js';
import { useRefrescoLocal } from './useRefrescoLocal.js';
import { conModos, useConteoArqueo } from './useConteoArqueo.js';
import { conMetodosQueFaltan, useBorradorArqueo } from './useBorradorArqueo.js';
import { useCajaSync } from './useCajaSync.js';
import { useMarcaNube } from './useMarcaNube.js';

export const AVISO_FALLO_NUBE = 'No se pudo leer la nube de la sede: el cierre muestra solo los datos de esta caja.';
// What a cloud read at loading gave instead of an answer.
const SIN_CLIENTE = Symbol('sin cliente');
const FALLIDA = Symbol('fallida');
// The draft's load reads this till's copies alone; the cloud's comes after.
const SIN_NUBE_BORRADOR = () => null;

export const AVISO_SIN_COLABORACION = 'No se pudo conectar con la nube: el conteo no se comparte con las otras cajas.';

export function useCuadre({ mostrarAviso }) {
  const puente = usePuenteApp();
  const { actuales, ajustes } = useAjustes();
  const { obtener: obtenerCliente, para: clientePara } = useClienteNube();
  const [estado, ponerEstado, leerEstado] = useEstadoVivo(() => estadoInicial(fechaOperativaZona(ZONA_INICIAL)));
  const [cargando, setCargando] = useState(true);
  const conteo = useConteoArqueo({ mostrarAviso });
  // The settings as last read stand in when a read fails.
  const ajustesLeidos = useRef(ajustes);
  useEffect(() => { ajustesLeidos.current = ajustes; }, [ajustes]);
  // The load under way: an older one that answers late is dropped.
  const turno = useRef(0);
  // When the date's last count was saved: the cloud's share and another
  // till's rows start there.
  const ultimoCuadre = useRef(null);
  const leerUltimoCuadre = useCallback(() => ultimoCuadre.current, []);
  // The date's expenses the saved counts already took.
  const gastosContados = useRef(0);
  // Cloud reads land in the order they were asked: an answer older than one
  // already shown (a reload's read overtaken by a live change's) is dropped.
  const lecturasNube = useRef({ pedidas: 0, mostrada: 0 });
  const pedirLecturaNube = useCallback(() => ++lecturasNube.current.pedidas, []);
  const mostrarLecturaNube = useCallback((n) => {
    if (n < lecturasNube.current.mostrada) return false;
    lecturasNube.current.mostrada = n;
    return true;
  }, []);
  const avisar = useEffectEvent((ok, texto) => mostrarAviso(ok, texto));

  const ponerMetodos = useCallback((cambiar) => ponerEstado((prev) => {
    const metodos = cambiar(prev.metodos);
    return metodos === prev.metodos ? prev : { ...prev, metodos };
  }), [ponerEstado]);

  const borrador = useBorradorArqueo({
    fuentes: { puente, leerAjustes: actuales, obtenerCliente, ultimoCuadre: leerUltimoCuadre },
    conteo,
    sede: estado.sede,
    fecha: estado.fecha,
    metodos: estado.metodos,
    setMetodos: ponerMetodos,
    listo: !cargando,
  });

  // The collaboration channel needs the client itself, not its promise.
  const [clienteSync, setClienteSync] = useState(null);
  const conSede = sedeReal(estado.sede);
  const { nube, marcarNube } = useMarcaNube({
    conSede,
    alVolver: () => Promise.resolve(obtenerCliente()).then(alCambio, () => {}),
  });
  useEffect(() => {
    if (!conSede) return undefined;
    let vivo = true;
    Promise.resolve(obtenerCliente()).then(
      (c) => { if (vivo) setClienteSync(c ?? null); },
      (e) => {
        console.error('CajaSync: Error inicializando supabase en tarvo-pos', e);
        if (vivo) avisar('advertencia', AVISO_SIN_COLABORACION);
      },
    );
    return () => { vivo = false; };
  }, [obtenerCliente, conSede]);
  // Joined only once the rows are laid out, so nothing merges into a count
  // about to be replaced by the draft.
  const sync = useCajaSync({
    sede: cargando ? '' : estado.sede,
    cliente: clienteSync,
    filas: conteo.filas,
    setFilas: conteo.setFilas,
    metodos: estado.metodos,
    setMetodos: ponerMetodos,
    ultimoCuadre: leerUltimoCuadre,
  });

  const { alCargar } = conteo;
  const { cargar: cargarBorrador, leerDeNube: leerBorradorNube, tomarDeNube: tomarBorradorNube } = borrador;
  // The screen paints from this till's reads; the cloud's share (figures and
  // draft) fills in when it answers, and until then the header says the
  // cloud is out of reach.
  // `enSilencio`: read again behind what is shown (after a save), without
  // the loading face.
  const cargar = useEffectEvent(async (fecha, { enSilencio = false } = {}) => {
    const mio = ++turno.current;
    const vigente = () => mio === turno.current;
    if (!enSilencio) setCargando(true);
    const fallos = [];
    let config = ajustesLeidos.current;
    try {
      config = (await actuales()) ?? config;
    } catch (e) {
      console.error('Error leyendo la configuración del cierre:', e);
      fallos.push('la configuración');
    }
    const base = deAjustes(config);
    const lecturaPrevios = cuadresDeFecha(puente, fecha);
    const conNube = sedeReal(base.sede) && enLinea();
    marcarNube(!sedeReal(base.sede) ? '' : conNube ? 'leyendo' : 'sin-conexion', vigente);
    // The back end's reads and the cloud's go out together.
    let respuesta = null;
    const pedida = conNube ? pedirLecturaNube() : 0;
    const lecturaNube = conNube ? (async () => {
      try {
        const [cliente, previos] = await Promise.all([clientePara(config), lecturaPrevios]);
        respuesta = cliente ? await leerNube(cliente, {
          sede: base.sede, fecha, tasa: base.tasa, zona: base.zona, modo: base.modo,
          autoValidados: leerEstado().autoValidados, historicas: true,
          ultimoCuadre: previos.ultimo, gastosContados: previos.gastos,
        }) : SIN_CLIENTE;
      } catch (e) {
        console.error(TEXTO_FALLO_NUBE, e);
        respuesta = FALLIDA;
      }
      return respuesta;
    })() : null;
    const lecturaBorradorNube = conNube ? leerBorradorNube({ sede: base.sede, fecha, cliente: () => clientePara(config) }) : null;
    const local = await leerLocal(puente, fecha, base.modo);
    if (!vigente()) return;
    ({ ultimo: ultimoCuadre.current, gastos: gastosContados.current } = await lecturaPrevios);
    const cambios = cambiosLocales(base, fecha, local, conNube);
    const yaLeida = respuesta && respuesta !== SIN_CLIENTE && respuesta !== FALLIDA && mostrarLecturaNube(pedida)
      ? respuesta : null;
    let siguiente = recalcular(leerEstado(), yaLeida ? { ...cambios, ...cambiosNube(yaLeida, cambios) } : cambios);
    ponerEstado(siguiente);
    const cargado = await cargarBorrador(siguiente, SIN_NUBE_BORRADOR);
    // A draft another till kept writing after the last count holds that
    // count's rows: only those changed since come back.
    const guardado = cargado?.aplicado && Array.isArray(cargado.filas)
      ? { ...cargado, filas: posterioresA(cargado.filas, ultimoCuadre.current) }
      : cargado;
    if (!vigente()) return;
    if (guardado.metodos) {
      siguiente = { ...siguiente, metodos: conMetodosQueFaltan(siguiente.metodos, guardado.metodos) };
      ponerMetodos((m) => conMetodosQueFaltan(m, guardado.metodos));
    }
    await alCargar(siguiente, guardado);
    if (!vigente()) return;
    setCargando(false);
    fallos.push(...local.fallos);
    if (fallos.length > 0) avisar(false, avisoFallos(fallos));
    if (lecturaNube) {
      lecturaNube.then((r) => {
        if (!vigente()) return;
        const sinRespuesta = r === FALLIDA || r === SIN_CLIENTE;
        if (r === FALLIDA) {
          marcarNube('sin-conexion', vigente);
          avisar('advertencia', AVISO_FALLO_NUBE);
        } else {
          marcarNube(r === SIN_CLIENTE ? '' : 'en-linea', vigente);
        }
        if (r === yaLeida) return;
        if (!sinRespuesta && !mostrarLecturaNube(pedida)) return;
        ponerEstado((prev) => {
          if (prev.fecha !== fecha) return prev;
          return sinRespuesta ? { ...prev, nubePendiente: false } : recalcular(prev, cambiosNube(r, prev));
        });
      });
    }
    if (lecturaBorradorNube) {
      lecturaBorradorNube.then((datos) => {
        if (datos && vigente()) tomarBorradorNube(datos);
      });
    }
  });

  const fecha = estado.fecha;
  useEffect(() => { cargar(fecha); }, [fecha]);

  const refrescar = useCallback(async () => {
    const f = leerEstado().fecha;
    const [esperados, clientes] = await Promise.all([leerEsperadosLocales(puente, f), leerClientesLocales(puente, f)]);
    ponerEstado((prev) => (prev.fecha === f ? recalcular(prev, { locales: { esperados, clientes } }) : prev));
  }, [puente, leerEstado, ponerEstado]);
  useRefrescoLocal(refrescar);

  const alCambio = useCallback(async (cliente) => {
    const e = leerEstado();
    if (!cliente || !enLinea()) return;
    const pedida = pedirLecturaNube();
    try {
      const [r, clientes] = await Promise.all([
        leerNube(cliente, {
          sede: e.sede, fecha: e.fecha, tasa: e.tasa, zona: e.zona, modo: e.modo, autoValidados: e.autoValidados,
          ultimoCuadre: ultimoCuadre.current, gastosContados: gastosContados.current,
        }),
        leerClientesLocales(puente, e.fecha),
      ]);
      if (!mostrarLecturaNube(pedida)) return;
      ponerEstado((prev) => (prev.fecha !== e.fecha ? prev : recalcular(prev, {
        tasa: r.tasa, autoValidados: r.autoValidados, nube: deNube(r),
        locales: { esperados: prev.locales.esperados, clientes },
      })));
      marcarNube('en-linea');
    } catch (err) {
      console.error(TEXTO_FALLO_NUBE, err);
      marcarNube('sin-conexion');
    }
  }, [puente, leerEstado, ponerEstado, marcarNube, pedirLecturaNube, mostrarLecturaNube]);
  useCanalCierre({ obtenerCliente, sede: estado.sede, alCambio });

  // Each new figure (refresh, realtime, a new method) reconciles the rows.
  const { alCambiarCifras } = conteo;
  const { clientes, metodos: metodosCifras, esperados, tasa, autoValidados, nubePendiente } = estado;
  useEffect(() => {
    if (!cargando) alCambiarCifras({ clientes, metodos: metodosCifras, esperados, tasa, autoValidados, nubePendiente });
  }, [cargando, clientes, metodosCifras, esperados, tasa, autoValidados, nubePendiente, alCambiarCifras]);

  const ponerFecha = useCallback((f) => ponerEstado((prev) => ({ ...prev, fecha: f })), [ponerEstado]);
  const agregarMetodo = useCallback((m) => ponerEstado((prev) => conMetodoNuevo(prev, m)), [ponerEstado]);
  const leer = useCallback(() => ({ estado: leerEstado(), filas: conteo.leerFilas() }), [leerEstado, conteo.leerFilas]);

  // The client the save's duplicate check may ask: online, with a linked
  // branch and settings that read; else none, and the check stays local.
  const clienteGuardado = useCallback(async () => {
    if (!enLinea() || !sedeReal(leerEstado().sede)) return null;
    try {
      const a = await actuales();
      return a ? await clientePara(a) : null;
    } catch (e) {
      console.warn('[Cierres] Verificación en la nube omitida (operando offline):', e);
      return null;
    }
  }, [actuales, clientePara, leerEstado]);

  const { limpiar: limpiarBorrador } = borrador;
  const { vaciar } = conteo;
  // After a saved closing: the drafts go, the next count starts from
  // nothing, and in GENERAL mode the date is closed.
  const trasGuardar = useCallback(async () => {
    const { modo } = leerEstado();
    await limpiarBorrador();
    vaciar();
    if (modo === 'GENERAL') ponerEstado((prev) => ({ ...prev, cierreExistente: { id: 'local', turno: 'Cierre General' } }));
    // The next count starts at this one: its time, and the cloud's share
    // and this till's figures read from there.
    cargar(leerEstado().fecha, { enSilencio: true });
  }, [leerEstado, limpiarBorrador, vaciar, ponerEstado]);

  const metodos = useMemo(() => conModos(estado.metodos, conteo.modos), [estado.metodos, conteo.modos]);
  const { agregar, editar, quitar, alternarModo, autollenar } = conteo;
  const acciones = useMemo(
    () => ({ agregar, editar, quitar, alternarModo, autollenar }),
    [agregar, editar, quitar, alternarModo, autollenar],
  );

  return {
    cargando,
    estado,
    metodos,
    filas: conteo.filas,
    acciones,
    sincronizar: conteo.sincronizar,
    borrador: { vivas: borrador.vivas, limpiar: limpiarBorrador },
    colaboracion: sync,
    nube,
    ponerFecha,
    agregarMetodo,
    leer,
    clienteGuardado,
    trasGuardar,
  };
}
