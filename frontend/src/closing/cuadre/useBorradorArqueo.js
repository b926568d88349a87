// The count's draft on the screen: read once the figures are known, kept
// after every change of the rows, the custom methods or the branch, merged
// with the branch's cloud row every 20 s, and thrown away on request.
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { construirMetodosArqueo } from './metodosArqueo.js';
import { kitArqueo } from './kitArqueo.js';
import { posterioresA, viva } from './filas.js';
import {
  aplicarSondeo, cargarBorrador, crearGuardadoBorrador, filaEnFoco, guardarAlSalir, iniciarSondeo, limpiarBorradores,
  metodosCustom, metodosCustomDifieren, metodosQueFaltan, sedeReal, sondearBorrador,
} from './borrador.js';
import { enLinea } from './lecturasNube.js';

// Each change is kept in storage and the database as soon as the browser has
// painted it: writing the whole count inside the key's own task would slow
// every key with thousands of rows. Keys typed before that moment share one
// save of the latest rows.
const despues = (fn) => {
  if (typeof globalThis.scheduler?.postTask === 'function') {
    globalThis.scheduler.postTask(fn, { priority: 'background' }).catch(() => {});
  } else {
    setTimeout(fn, 0);
  }
};

const almacenLocal = () => {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
};

// Methods of `extra` this list lacks, appended; the same list when none.
export function conMetodosQueFaltan(metodos, extra) {
  const faltan = metodosQueFaltan(metodos, extra ?? []);
  return faltan.length === 0 ? metodos : [...metodos, ...faltan];
}

// `fuentes`: the bridge and how to read the settings, the cloud client and
// `ultimoCuadre()`, when the date's last count was saved (a Date) or null;
// the cloud's rows of before it are that count's and stay out. `conteo`: the
// rows' own hook (its rows, `setFilas`, `editadoEn` and `urgente`, a ref that
// asks the next save to reach the cloud at once, set on a removal and after a
// synchronisation that changed something).
export function useBorradorArqueo({ fuentes, conteo, sede, fecha, metodos, setMetodos, listo }) {
  const { puente, leerAjustes, obtenerCliente, ultimoCuadre = () => null } = fuentes;
  const { filas, urgente, editadoEn, setFilas } = conteo;
  const llamar = useCallback((op, ...a) => puente[op](...a), [puente]);
  const vivos = useRef({});
  vivos.current = { sede, fecha, filas, metodos, leerAjustes, obtenerCliente, ultimoCuadre };
  const guardado = useMemo(() => crearGuardadoBorrador({
    almacen: almacenLocal(),
    llamar,
    obtenerCliente: () => vivos.current.obtenerCliente(),
    leerAjustes: () => vivos.current.leerAjustes(),
    fecha: () => vivos.current.fecha,
    enLinea,
    kit: kitArqueo,
  }), [llamar]);
  const guardarYa = useRef(false);
  // While the drafts are being thrown away nothing may write them again.
  const limpiando = useRef(false);

  // The draft read as the screen loads: the rows and the methods to use.
  // `cliente` gives the client of the settings the load just read (one that
  // gives none reads this till's drafts alone).
  const cargar = useCallback(async (estado, cliente = () => vivos.current.obtenerCliente()) => {
    const r = await cargarBorrador({
      sede: estado.sede,
      fecha: estado.fecha,
      almacen: almacenLocal(),
      llamar,
      obtenerCliente: cliente,
      leerAjustes: () => vivos.current.leerAjustes(),
      enLinea,
      construirMetodos: (custom) => construirMetodosArqueo([], [], {}, {}, [...estado.metodos, ...custom]),
      autovalidados: estado.autoValidados,
      tasa: estado.tasa,
      kit: kitArqueo,
    });
    if (r.guardarYa) guardarYa.current = true;
    return r;
  }, [llamar]);

  // The save waiting for the browser, which takes the latest rows.
  const enEspera = useRef(null);
  const soltarEspera = useCallback(() => {
    const habia = enEspera.current !== null;
    enEspera.current = null;
    return habia;
  }, []);
  const guardarVivo = useCallback((opciones) => {
    if (limpiando.current) return;
    const v = vivos.current;
    guardado.guardar(v.sede, v.filas, v.metodos, opciones);
  }, [guardado]);

  const custom = JSON.stringify(metodosCustom(metodos, kitArqueo));
  // The count as loaded is kept at once; later changes wait for the paint.
  const cargadas = useRef(false);
  useEffect(() => {
    const antes = cargadas.current;
    cargadas.current = listo;
    if (!listo || limpiando.current) return;
    const inmediato = guardarYa.current || urgente.current;
    guardarYa.current = false;
    urgente.current = false;
    soltarEspera();
    if (inmediato || !antes) {
      guardado.guardar(sede, filas, vivos.current.metodos, { inmediato });
      return;
    }
    const turno = {};
    enEspera.current = turno;
    despues(() => {
      if (enEspera.current !== turno) return;
      enEspera.current = null;
      guardarVivo();
    });
    // The methods count only through their custom part.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [listo, filas, custom, sede, guardado]);

  useEffect(() => {
    if (!listo) return undefined;
    const ahora = () => {
      soltarEspera();
      guardarVivo({ inmediato: true });
    };
    const quitar = guardarAlSalir(ahora);
    return () => {
      quitar();
      if (soltarEspera()) guardarVivo({ inmediato: true });
      else guardado.enviarPendiente();
    };
  }, [listo, guardado, guardarVivo, soltarEspera]);

  // The cloud's rows and custom methods into the screen's; the row being
  // typed in stays as it is.
  const tomarDeNube = useCallback((datos) => {
    const enFoco = filaEnFoco();
    const entrantes = { ...datos, transacciones: posterioresA(datos.transacciones, vivos.current.ultimoCuadre()) };
    setFilas((previas) => aplicarSondeo(previas, entrantes, enFoco));
    if (metodosCustomDifieren(vivos.current.metodos, datos.metodos_custom, kitArqueo)) {
      setMetodos((previos) => conMetodosQueFaltan(previos, datos.metodos_custom));
    }
  }, [setFilas, setMetodos]);

  useEffect(() => {
    if (!listo || !sedeReal(sede)) return undefined;
    return iniciarSondeo({
      sede,
      fecha,
      obtenerCliente: () => vivos.current.obtenerCliente(),
      leerAjustes: () => vivos.current.leerAjustes(),
      enLinea,
      ultimaEdicion: () => editadoEn.current,
      documento: globalThis.document,
    }, tomarDeNube);
  }, [listo, sede, fecha, editadoEn, tomarDeNube]);

  // The cloud's draft of the date, read once as the screen loads while it
  // paints this till's: merged in as a poll's answer (`tomarDeNube`).
  // `cliente` gives the client of the settings the load just read.
  const leerDeNube = useCallback(({ sede: s, fecha: f, cliente }) => (sedeReal(s) ? sondearBorrador({
    sede: s,
    fecha: f,
    obtenerCliente: cliente,
    leerAjustes: () => vivos.current.leerAjustes(),
    enLinea,
    ultimaEdicion: () => 0,
    documento: null,
  }) : Promise.resolve(null)), []);

  const limpiar = useCallback(async () => {
    limpiando.current = true;
    soltarEspera();
    try {
      await limpiarBorradores({
        sede: vivos.current.sede,
        almacen: almacenLocal(),
        llamar,
        obtenerCliente: () => vivos.current.obtenerCliente(),
        enLinea,
        guardado,
      });
    } finally {
      setFilas([]);
      limpiando.current = false;
    }
  }, [llamar, guardado, setFilas, soltarEspera]);

  // The banner's count: rows kept in a draft (none for "local").
  const vivas = useMemo(() => {
    let n = 0;
    if (sedeReal(sede)) for (const f of filas) if (viva(f)) n += 1;
    return n;
  }, [sede, filas]);
  return { cargar, leerDeNube, tomarDeNube, limpiar, vivas };
}
