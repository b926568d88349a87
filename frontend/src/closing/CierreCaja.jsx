// "Cierre de Caja": the methods to count and what the system expects in
// each, from this till and, on a linked branch that is online, from the
// branch's cloud; kept current every 8 s and on the cloud's changes. The
// rows are kept as a draft and shared live with the branch's other tills.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Plus, RefreshCw } from 'lucide-react';
import { usePuenteApp } from '../core/puente/usePuenteApp.js';
import { useAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import { fechaOperativaZona } from '../core/fechas/zonaEmpresa.js';
import { useClienteNube } from './nube/clienteNube.js';
import CabeceraCuadre from './cuadre/CabeceraCuadre.jsx';
import TarjetaMetodo from './cuadre/TarjetaMetodo.jsx';
import FormularioMetodo from './cuadre/FormularioMetodo.jsx';
import { ZONA_INICIAL, conMetodoNuevo, estadoInicial, recalcular, sumarConfigurados } from './cuadre/estadoCuadre.js';
import { dinero, esperadoDe, figurasTarjeta, numero } from './cuadre/figuras.js';
import { TEXTO_FALLO_NUBE, enLinea, leerNube, sedeReal } from './cuadre/lecturasNube.js';
import { cierreLocalDeFecha, cuadresDeFecha, leerClientesLocales, leerEsperadosLocales } from './cuadre/lecturasLocales.js';
import { useCanalCierre } from './cuadre/useCanalCierre.js';
import { useRefrescoLocal } from './cuadre/useRefrescoLocal.js';
import { conModos, kitArqueo, useConteoArqueo } from './cuadre/useConteoArqueo.js';
import TablaFilas from './cuadre/TablaFilas.jsx';
import PieVerificacion from './cuadre/PieVerificacion.jsx';
import { entradasDeMetodo, posterioresA, totalDeclarado } from './cuadre/filas.js';
import { useGuardarCuadre } from './cuadre/useGuardarCuadre.js';
import BotonGuardar from './cuadre/BotonGuardar.jsx';
import BannerCierreGeneral from './cuadre/BannerCierreGeneral.jsx';
import PestanasCuadre from './historial/PestanasCuadre.jsx';
import HistorialCierres from './historial/HistorialCierres.jsx';
import { useHistorialCierres } from './historial/useHistorialCierres.js';
import { agruparPorMetodo } from './cuadre/porMetodo.js';
import { conMetodosQueFaltan, useBorradorArqueo, useMismoContenido } from './cuadre/useBorradorArqueo.js';
import { useCajaSync } from './cuadre/useCajaSync.js';
import BannerBorrador from './cuadre/BannerBorrador.jsx';
import InsigniaColaboracion from './cuadre/InsigniaColaboracion.jsx';

const deAjustes = (c) => ({
  tasa: numero(c?.tasa_bcv_nube) > 0 ? numero(c.tasa_bcv_nube) : 1,
  zona: String(c?.zona_horaria ?? '').trim() || ZONA_INICIAL,
  modo: String(c?.modo_cierre ?? '').toUpperCase() === 'GENERAL' ? 'GENERAL' : 'TURNOS',
  sede: String(c?.sede_id ?? '').trim() || 'local',
});

async function metodosConfigurados(puente) {
  try {
    const r = await puente.ObtenerMetodosPagoDetallados();
    return Array.isArray(r) ? r.filter((m) => typeof m?.nombre === 'string').map((m) => ({ nombre: m.nombre, canal: m.canal ?? '' })) : [];
  } catch {
    return [];
  }
}

const deNube = (r) => ({ esperados: r.esperados, clientes: r.clientes, gastos: r.gastos });

const SIN_AVISO = () => {};
const SIN_FILAS = [];

// One method's card with its rows, drawn again only when its own rows,
// figures or state change: a key typed in one card leaves the others alone.
// `filas` are this method's live rows already, so they are summed as they are.
const MetodoContado = memo(function MetodoContado({ metodo, sistema, filas, entradas, tasa, abierta, setAbierta, conteo }) {
  return (
    <TarjetaMetodo
      metodo={metodo}
      sistema={sistema}
      filas={filas}
      tasa={tasa}
      abierta={abierta}
      onAlternar={() => setAbierta((a) => (a === metodo.id ? null : metodo.id))}
    >
      <TablaFilas
        metodo={metodo}
        filas={filas}
        entradas={entradas}
        tasa={tasa}
        faltante={figurasTarjeta(sistema, totalDeclarado(filas, tasa)).estado === 'faltan'}
        onAgregar={conteo.agregar}
        onEditar={conteo.editar}
        onQuitar={conteo.quitar}
        onAlternarModo={conteo.alternarModo}
        onAutollenar={conteo.autollenar}
      />
    </TarjetaMetodo>
  );
});

export default function CierreCaja({ mostrarAviso = SIN_AVISO }) {
  const puente = usePuenteApp();
  const { actuales, ajustes } = useAjustes();
  const { obtener: obtenerCliente, para: clientePara } = useClienteNube();
  const [estado, setEstado] = useState(() => estadoInicial(fechaOperativaZona(ZONA_INICIAL)));
  const [cargando, setCargando] = useState(true);
  const [pestana, setPestana] = useState('arqueo');
  const [abierta, setAbierta] = useState(null);
  const [conFormulario, setConFormulario] = useState(false);
  const conteo = useConteoArqueo({ mostrarAviso });
  const historial = useHistorialCierres({ puente, mostrarAviso });
  const turno = useRef(0);
  // What the refresh and the channel read: the state as it is now.
  const vigente = useRef(estado);
  // When the date's last count was saved: the cloud's share starts there.
  const ultimoCuadre = useRef(null);
  // The date's expenses the saved counts already took.
  const gastosContados = useRef(0);
  vigente.current = estado;
  const metodosEstables = useMismoContenido(estado.metodos);
  const ponerMetodos = useCallback((cambiar) => setEstado((prev) => {
    const metodos = cambiar(prev.metodos);
    return metodos === prev.metodos ? prev : { ...prev, metodos };
  }), []);
  const borrador = useBorradorArqueo({
    puente,
    leerAjustes: actuales,
    obtenerCliente,
    sede: estado.sede,
    fecha: estado.fecha,
    filas: conteo.filas,
    metodos: metodosEstables,
    listo: !cargando,
    urgente: conteo.urgente,
    editadoEn: conteo.editadoEn,
    setFilas: conteo.setFilas,
    setMetodos: ponerMetodos,
  });
  const { cargar: cargarBorrador } = borrador;
  // The collaboration channel needs the client itself, not its promise.
  const [clienteSync, setClienteSync] = useState(null);
  const conSede = sedeReal(estado.sede);
  useEffect(() => {
    if (!conSede) return undefined;
    let vivo = true;
    Promise.resolve(obtenerCliente()).then((c) => { if (vivo) setClienteSync(c ?? null); }, () => {});
    return () => { vivo = false; };
  }, [obtenerCliente, conSede]);
  // Joined only once the rows are laid out, so nothing merges into a count
  // about to be replaced by the draft.
  const sync = useCajaSync({
    sede: cargando ? '' : estado.sede,
    cliente: clienteSync,
    filas: conteo.filas,
    setFilas: conteo.setFilas,
    metodos: metodosEstables,
    setMetodos: ponerMetodos,
    ultimoCuadre: () => ultimoCuadre.current,
  });

  // `enSilencio`: read again behind what is shown (after a save), without
  // the loading face.
  const cargar = useCallback(async (fecha, { enSilencio = false } = {}) => {
    const mio = ++turno.current;
    if (!enSilencio) setCargando(true);
    let config = ajustes;
    try { config = (await actuales()) ?? ajustes; } catch { /* the settings as last read */ }
    const base = deAjustes(config);
    // The back end's reads and the cloud's go out together.
    const lecturaPrevios = cuadresDeFecha(puente, fecha);
    const leerLaNube = async () => {
      if (!sedeReal(base.sede) || !enLinea()) return null;
      try {
        const [cliente, previos] = await Promise.all([clientePara(config), lecturaPrevios]);
        if (!cliente) return null;
        return await leerNube(cliente, {
          sede: base.sede, fecha, tasa: base.tasa, zona: base.zona, modo: base.modo,
          autoValidados: vigente.current.autoValidados, historicas: true,
          ultimoCuadre: previos.ultimo, gastosContados: previos.gastos,
        });
      } catch (e) {
        console.error(TEXTO_FALLO_NUBE, e);
        return null;
      }
    };
    const [configurados, cierreLocal, esperadosLocales, clientesLocales, nube] = await Promise.all([
      metodosConfigurados(puente),
      base.modo === 'GENERAL' ? cierreLocalDeFecha(puente, fecha) : null,
      leerEsperadosLocales(puente, fecha).catch(() => ({})),
      leerClientesLocales(puente, fecha),
      leerLaNube(),
    ]);
    if (mio !== turno.current) return;
    ({ ultimo: ultimoCuadre.current, gastos: gastosContados.current } = await lecturaPrevios);
    const cambios = {
      ...base,
      fecha,
      ...(nube ? { tasa: nube.tasa, zona: nube.zona, modo: nube.modo, autoValidados: nube.autoValidados } : {}),
      configurados: sumarConfigurados(configurados, nube?.metodosSede),
      monedas: nube?.monedas ?? {},
      locales: { esperados: esperadosLocales, clientes: clientesLocales },
      nube: nube ? deNube(nube) : { esperados: {}, clientes: {}, gastos: 0 },
      cierreExistente: nube?.cierreExistente ?? cierreLocal,
    };
    let siguiente = recalcular(vigente.current, cambios);
    setEstado(siguiente);
    const cargado = await cargarBorrador(siguiente, () => clientePara(config));
    // A draft another till kept writing after the last count holds that
    // count's rows: only those changed since come back.
    const guardado = cargado?.aplicado && Array.isArray(cargado.filas)
      ? { ...cargado, filas: posterioresA(cargado.filas, ultimoCuadre.current) }
      : cargado;
    if (mio !== turno.current) return;
    if (guardado.metodos) {
      siguiente = { ...siguiente, metodos: conMetodosQueFaltan(siguiente.metodos, guardado.metodos) };
      setEstado((prev) => ({ ...prev, metodos: conMetodosQueFaltan(prev.metodos, guardado.metodos) }));
    }
    await conteo.alCargar(siguiente, guardado);
    if (mio !== turno.current) return;
    historial.cargar();
    setCargando(false);
  }, [actuales, ajustes, puente, clientePara, conteo, cargarBorrador, historial.cargar]);

  const fecha = estado.fecha;
  useEffect(() => {
    cargar(fecha);
    // Only a new date reloads; the rest keeps current by itself.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [fecha]);

  useRefrescoLocal(async () => {
    const f = vigente.current.fecha;
    const [esperados, clientes] = await Promise.all([leerEsperadosLocales(puente, f), leerClientesLocales(puente, f)]);
    setEstado((prev) => (prev.fecha === f ? recalcular(prev, { locales: { esperados, clientes } }) : prev));
  });

  useCanalCierre({
    obtenerCliente,
    sede: estado.sede,
    fecha: estado.fecha,
    zona: estado.zona,
    tasa: estado.tasa,
    alCambio: async (cliente) => {
      const e = vigente.current;
      if (!cliente || !enLinea()) return;
      try {
        const [r, clientes] = await Promise.all([
          leerNube(cliente, {
            sede: e.sede, fecha: e.fecha, tasa: e.tasa, zona: e.zona, modo: e.modo, autoValidados: e.autoValidados,
            ultimoCuadre: ultimoCuadre.current, gastosContados: gastosContados.current,
          }),
          leerClientesLocales(puente, e.fecha),
        ]);
        setEstado((prev) => (prev.fecha !== e.fecha ? prev : recalcular(prev, {
          tasa: r.tasa, autoValidados: r.autoValidados, nube: deNube(r),
          locales: { esperados: prev.locales.esperados, clientes },
        })));
      } catch (err) {
        console.error(TEXTO_FALLO_NUBE, err);
      }
    },
  });

  // Each new figure (refresh, realtime, a new method) reconciles the rows,
  // once the state holding it is the current one.
  const { alCambiarCifras } = conteo;
  useEffect(() => {
    if (!cargando) alCambiarCifras(estado);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cargando, estado.clientes, estado.metodos, estado.esperados, estado.tasa, estado.autoValidados, alCambiarCifras]);

  const { cargar: cargarHistorial } = historial;
  const verHistorial = useCallback(() => {
    setPestana('historial');
    cargarHistorial();
  }, [cargarHistorial]);
  const guardado = useGuardarCuadre({
    estado,
    filas: conteo.filas,
    mostrarAviso,
    leerAjustes: actuales,
    clientePara,
    alGuardar: async () => {
      const e = vigente.current;
      await borrador.limpiar();
      conteo.vaciar();
      if (e.modo === 'GENERAL') setEstado((prev) => ({ ...prev, cierreExistente: { id: 'local', turno: 'Cierre General' } }));
      verHistorial();
      // The next count starts at this one: its time, and the cloud's share
      // and this till's figures read from there.
      cargar(e.fecha, { enSilencio: true });
    },
  });
  const { agregar, editar, quitar, alternarModo, autollenar } = conteo;
  const acciones = useMemo(
    () => ({ agregar, editar, quitar, alternarModo, autollenar }),
    [agregar, editar, quitar, alternarModo, autollenar],
  );
  const cerradoHoy = estado.modo === 'GENERAL' && estado.cierreExistente;
  const metodos = useMemo(() => conModos(estado.metodos, conteo.modos), [estado.metodos, conteo.modos]);
  const agrupadas = useRef(null);
  agrupadas.current = useMemo(() => agruparPorMetodo(conteo.filas, metodos, kitArqueo, agrupadas.current), [conteo.filas, metodos]);
  const grupos = agrupadas.current.grupos;
  const entradas = useMemo(
    () => new Map(metodos.map((m) => [m.id, entradasDeMetodo(estado.clientes, m.id, kitArqueo)])),
    [estado.clientes, metodos],
  );
  // What a key typed in a row leaves as it is is not drawn again.
  const onFecha = useCallback((f) => setEstado((prev) => ({ ...prev, fecha: f })), []);
  const fechaMaxima = fechaOperativaZona(estado.zona);
  const cabecera = useMemo(() => (
    <CabeceraCuadre modo={estado.modo} tasa={estado.tasa} fecha={estado.fecha} fechaMaxima={fechaMaxima} onFecha={onFecha}>
      <InsigniaColaboracion estado={sync.estado} presentes={sync.presentes} />
    </CabeceraCuadre>
  ), [estado.modo, estado.tasa, estado.fecha, fechaMaxima, onFecha, sync.estado, sync.presentes]);
  const cuantos = historial.lista.length;
  const { sincronizar } = conteo;
  const pestanas = useMemo(() => (
    <div className="flex flex-wrap gap-2">
      <PestanasCuadre pestana={pestana} cuantos={cuantos}
        onPestana={(p) => (p === 'historial' ? verHistorial() : setPestana(p))} />
      <button
        type="button"
        disabled={!sincronizar}
        onClick={sincronizar}
        className="ml-auto inline-flex h-11 items-center gap-1.5 rounded-lg border border-borde px-3 text-sm font-semibold disabled:cursor-not-allowed disabled:opacity-40"
      >
        <RefreshCw size={16} aria-hidden="true" /> Sincronizar clientes del día
      </button>
    </div>
  ), [pestana, cuantos, verHistorial, sincronizar]);
  const { netoEsperado, gastos, ventasBrutas } = estado;
  const neto = useMemo(() => (
    <section aria-label="Neto Esperado Sistema" className="rounded-xl border border-borde bg-panel p-3">
      <h3 className="text-xs font-semibold uppercase text-suave">Neto Esperado Sistema</h3>
      <p className="text-2xl font-bold tabular-nums">${dinero(netoEsperado)}</p>
      {gastos > 0 && (
        <p className="text-sm text-suave tabular-nums">Ventas ${dinero(ventasBrutas)} - Gastos ${dinero(gastos)}</p>
      )}
    </section>
  ), [netoEsperado, gastos, ventasBrutas]);
  const crear = useMemo(() => (
    <button type="button" aria-expanded={conFormulario} onClick={() => setConFormulario((v) => !v)}
      className="inline-flex h-11 items-center gap-1.5 self-start rounded-lg border border-dashed border-borde px-4 text-sm font-semibold">
      <Plus size={16} aria-hidden="true" /> Crear Nuevo Método de Pago
    </button>
  ), [conFormulario]);

  if (cargando) {
    return <p className="p-6 text-center text-suave">Cargando datos del cierre...</p>;
  }

  return (
    <div className="flex flex-col gap-4 p-3">
      {cabecera}
      {pestana === 'arqueo' && borrador.vivas > 0 && <BannerBorrador vivas={borrador.vivas} onLimpiar={borrador.limpiar} />}
      {pestanas}
      {pestana === 'historial' ? (
        <HistorialCierres
          lista={historial.lista}
          cargando={historial.cargando}
          imprimiendo={historial.imprimiendo}
          onActualizar={historial.cargar}
          onReimprimir={historial.reimprimir}
        />
      ) : (
        <>
          {cerradoHoy && <BannerCierreGeneral cierre={estado.cierreExistente} fecha={estado.fecha} onVerHistorial={verHistorial} />}
          {neto}
          <div className="flex flex-col gap-2">
            {metodos.map((m) => (
              <MetodoContado
                key={m.id}
                metodo={m}
                sistema={esperadoDe(estado.esperados, m.id)}
                filas={grupos.get(m.id) ?? SIN_FILAS}
                entradas={entradas.get(m.id)}
                tasa={estado.tasa}
                abierta={abierta === m.id}
                setAbierta={setAbierta}
                conteo={acciones}
              />
            ))}
          </div>
          {crear}
          <PieVerificacion total={totalDeclarado(conteo.filas, estado.tasa)} neto={estado.netoEsperado}>
            <BotonGuardar onGuardar={guardado.guardar} guardando={guardado.guardando} bloqueado={Boolean(cerradoHoy)} />
          </PieVerificacion>
          {conFormulario && (
            <FormularioMetodo
              onConfirmar={(m) => {
                setEstado((prev) => conMetodoNuevo(prev, m));
                setAbierta(m.id);
              }}
            />
          )}
        </>
      )}
    </div>
  );
}
