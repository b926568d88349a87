// "Propinas": this till's or the whole branch's tips for a period, with the
// cash and digital shares, the groups by cashier, waiter and method and the
// tipped sales. Every figure is computed here from the report's sales.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { usePuenteApp } from '../core/puente/usePuenteApp.js';
import { textoDeError } from '../core/texto/texto.js';
import { normalizarBusqueda } from '../core/busqueda/busqueda.js';
import { ALCANCE, useAlVolverLaNube, useAlcanceNube } from '../core/nube/alcanceNube.js';
import AvisoNube from '../core/nube/AvisoNube.jsx';
import CabeceraPropinas from './propinas/CabeceraPropinas.jsx';
import TarjetasPropinas from './propinas/TarjetasPropinas.jsx';
import GruposPropinas from './propinas/GruposPropinas.jsx';
import TablaPropinas from './propinas/TablaPropinas.jsx';
import {
  FILAS_POR_TANDA, cajerosDisponibles, esMia, filtrarFacturas, hayUsuarioActivo, leerReporte, miCaja, porCajero,
  porMesero, porMetodo, presetsPropinas, totales, usuarioActivo,
} from './propinas/figuras.js';

export const TEXTO_SIN_MODULO = 'No se pudo cargar el módulo de propinas.';
export const TEXTO_NUBE_PROPINAS = 'Sin conexión con la nube: se muestran las propinas de esta caja. Las de las demás cajas se completarán cuando responda.';
export const TEXTO_CONSULTANDO_SEDE = 'Consultando las propinas de todas las cajas en la nube… Mientras tanto se muestran las de esta caja.';

const sinAccion = () => {};

export default function PantallaPropinas({
  cajero, tasa = 1, refreshKey = 0, onVerDetalle = sinAccion, onEditarPagos = sinAccion, onVista = sinAccion,
}) {
  const puente = usePuenteApp();
  const presets = useMemo(() => presetsPropinas(new Date()), []);
  const [fuente, setFuente] = useState('local');
  const [fechas, setFechas] = useState({ desde: presets[0].desde, hasta: presets[0].hasta });
  const [alcance, setAlcance] = useState('todos');
  const [cajeroElegido, setCajeroElegido] = useState('');
  const [filtroCaja, setFiltroCaja] = useState('todos');
  const [busqueda, setBusqueda] = useState('');
  const [pestana, setPestana] = useState('cajero');
  const [mostradas, setMostradas] = useState(FILAS_POR_TANDA);
  const [reporte, setReporte] = useState(null);
  const [cargando, setCargando] = useState(true);
  const [error, setError] = useState('');
  const turno = useRef(0);

  const cargar = useCallback(async () => {
    const mio = ++turno.current;
    const vigente = () => mio === turno.current;
    setCargando(true);
    setError('');
    const leer = async (modo) => {
      const r = await puente.ObtenerPropinasCaja(modo, fechas.desde, fechas.hasta);
      if (r == null) throw new Error(TEXTO_SIN_MODULO);
      return leerReporte(r);
    };
    const mostrar = (r) => {
      setReporte(r);
      setMostradas(FILAS_POR_TANDA);
    };
    try {
      // The branch's tips come from the cloud, which may be slow or away:
      // this till's own are shown meanwhile, asked at the same time.
      const deLaSede = fuente === 'sede' ? leer('sede') : null;
      deLaSede?.catch(() => {});
      const propio = await leer('local');
      if (!vigente()) return;
      mostrar(deLaSede ? { ...propio, provisional: true } : propio);
      if (deLaSede) {
        const r = await deLaSede;
        if (vigente()) mostrar(r);
      }
    } catch (e) {
      if (vigente()) setError(textoDeError(e, 'Error al consultar las propinas'));
    } finally {
      if (vigente()) setCargando(false);
    }
  }, [puente, fuente, fechas.desde, fechas.hasta]);

  useEffect(() => {
    cargar();
  }, [cargar, refreshKey]);

  // The branch's tips fill in once the cloud answers again.
  const nube = useAlcanceNube();
  const sinLaNube = fuente === 'sede' && (reporte?.provisional || reporte?.origen === 'local_fallback');
  useAlVolverLaNube(nube, () => { if (sinLaNube) cargar(); });

  const facturas = reporte?.facturas ?? [];
  const activo = usuarioActivo(cajero, reporte);
  const conUsuario = hayUsuarioActivo(activo);
  const filtros = { alcance, cajero: cajeroElegido, filtroCaja, busqueda };
  const narrowed = useMemo(
    () => filtrarFacturas(facturas, filtros, activo),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [facturas, alcance, cajeroElegido, filtroCaja, busqueda, activo.id, activo.nombre],
  );
  const t = totales(narrowed, tasa);
  const mia = miCaja(facturas, activo, tasa);
  const cajeros = useMemo(() => cajerosDisponibles(facturas), [facturas]);

  let grupos;
  if (pestana === 'cajero') {
    grupos = porCajero(narrowed, activo, tasa).map((g) => {
      const seleccionado = normalizarBusqueda(g.nombre) === normalizarBusqueda(cajeroElegido);
      return {
        ...g,
        seleccionado,
        onClick: alcance === 'mi_caja' ? null : () => elegirCajero(seleccionado ? '' : g.nombre),
      };
    });
  } else if (pestana === 'mesero') {
    grupos = porMesero(narrowed, tasa);
  } else {
    grupos = porMetodo(narrowed, tasa);
  }

  function elegirCajero(nombre) {
    setCajeroElegido(nombre);
    setMostradas(FILAS_POR_TANDA);
  }

  function elegirAlcance(a) {
    setAlcance(a);
    if (a === 'mi_caja') setCajeroElegido('');
  }

  function buscar(texto) {
    setBusqueda(texto);
    setMostradas(FILAS_POR_TANDA);
  }

  function editar(f) {
    const venta = f.es_local && f.id_pos ? { ...f, id: f.id_pos } : f;
    onEditarPagos(venta, f.pagos);
  }

  return (
    <div className="flex h-full min-h-0 flex-col bg-lienzo">
      <CabeceraPropinas
        fuente={fuente}
        onFuente={setFuente}
        conUsuario={conUsuario}
        alcance={alcance}
        onAlcance={elegirAlcance}
        nombreActivo={activo.nombre}
        desde={fechas.desde}
        hasta={fechas.hasta}
        onFechas={(desde, hasta) => setFechas({ desde, hasta })}
        presets={presets}
        cargando={cargando}
        onActualizar={cargar}
        onSalir={() => onVista('catalogo')}
      />
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto p-3">
        {reporte?.provisional && nube !== ALCANCE.fuera && (
          <p role="status" className="rounded-lg border border-borde bg-panel px-3 py-2 text-sm text-suave">{TEXTO_CONSULTANDO_SEDE}</p>
        )}
        {!reporte?.advertencia && <AvisoNube alcance={nube} texto={TEXTO_NUBE_PROPINAS} />}
        {reporte?.advertencia && (
          <p role="status" className="rounded-lg border border-amber-500/50 bg-amber-500/15 px-3 py-2 text-sm text-amber-600">
            {reporte.advertencia}
          </p>
        )}
        {error && (
          <p role="alert" className="flex items-center gap-3 rounded-lg border border-red-500/50 bg-red-500/15 px-3 py-1 text-sm text-red-500">
            {error}
            <button type="button" className="h-11 font-semibold underline" onClick={cargar}>Reintentar</button>
          </p>
        )}
        {cargando && !reporte ? (
          <p className="p-6 text-center text-suave">Cargando propinas del período...</p>
        ) : (
          <>
            <TarjetasPropinas t={t} mia={mia} nombreActivo={activo.nombre} />
            <GruposPropinas
              pestana={pestana}
              onPestana={setPestana}
              busqueda={busqueda}
              onBusqueda={buscar}
              alcance={alcance}
              cajeros={cajeros}
              cajero={cajeroElegido}
              onCajero={elegirCajero}
              filtroCaja={filtroCaja}
              onFiltroCaja={setFiltroCaja}
              grupos={grupos}
              vacio={narrowed.length === 0}
            />
            <TablaPropinas
              filas={narrowed.slice(0, mostradas)}
              total={narrowed.length}
              esMia={(f) => esMia(f, activo)}
              tasa={tasa}
              onVerDetalle={onVerDetalle}
              onEditar={editar}
              onMas={() => setMostradas((n) => n + FILAS_POR_TANDA)}
            />
          </>
        )}
      </div>
    </div>
  );
}
