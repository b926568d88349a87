// The state of the sale and its actions, held by the main screen so that the
// counter, its dialogs and the later screens act on the same sale. Totals,
// the effective rate and the grid's filter are derived during render.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { conectado, llamar, ofrece } from '../../core/puente/puente.js';
import { useEventoTerminal } from '../../core/puente/useEventoTerminal.js';
import { tasaEfectiva } from '../../core/marco/tasa.js';
import { hayCapaModal } from '../../core/marco/capas.js';
import * as precios from '../precios/accionesCarrito.js';
import { guardarTarifaCliente } from '../precios/tarifaCliente.js';
import * as descuentos from '../descuentos/totales.js';
import * as carrito from './carrito.js';
import * as cliente from './clienteVenta.js';
import { cargaCompleta } from './cargaCompleta.js';
import { leerCodigo } from './codigos.js';
import { esCampoDeTexto } from './escaner.js';
import { categoriasDe, crearFiltro, indexarCatalogo, TODOS } from './filtroCatalogo.js';
import { estadoInicial } from './estadoInicial.js';
import { guardarNota } from '../busqueda/notas.js';
import { fijarPrecioCustom } from '../busqueda/precioCustom.js';

export const PAUSA_FOCO_MS = 50;
const PAUSA_PREPARAR_MS = 300;
const BRIDGE = { conectado, ofrece, llamar };

// `puente`: the wrapped operations; `leerAjustes(fresco)`: the shared settings
// (a fresh read when asked); `alAjustes(c)`: the frame's part of the row.
export function useVenta({ puente, leerAjustes, alAjustes, mostrarAviso, showToast, bridge = BRIDGE }) {
  const ref = useRef(null);
  if (ref.current === null) ref.current = estadoInicial();
  const [estado, setEstado] = useState(ref.current);
  const actualizar = useCallback((fn) => {
    ref.current = fn(ref.current);
    setEstado(ref.current);
  }, []);
  const leer = useCallback(() => ref.current, []);
  const deps = useRef({});
  deps.current = { puente, leerAjustes, alAjustes, mostrarAviso, showToast, bridge };

  const campoBusqueda = useRef(null);
  const campoCliente = useRef(null);
  const temporizadorCliente = useRef(null);
  const busquedaCliente = useRef(0);
  const temporizadorFoco = useRef(null);
  // Timers must not outlive the screen: a late one would reach a page torn down.
  useEffect(() => () => {
    clearTimeout(temporizadorFoco.current);
    clearTimeout(temporizadorCliente.current);
  }, []);

  // The search takes the focus back a moment after a product is added,
  // unless a dialog opened meanwhile (a quick F3 or F4 after a scan) or the
  // cashier has gone into another field (the customer's name right after a
  // scan): its keys would land in the search.
  const enfocarBusqueda = useCallback(() => {
    const antes = document.activeElement;
    clearTimeout(temporizadorFoco.current);
    temporizadorFoco.current = setTimeout(() => {
      if (hayCapaModal()) return;
      const ahora = document.activeElement;
      if (ahora !== antes && ahora !== campoBusqueda.current && esCampoDeTexto(ahora)) return;
      campoBusqueda.current?.focus();
    }, PAUSA_FOCO_MS);
  }, []);

  const cargar = useCallback((fresco = false) => {
    const d = deps.current;
    return cargaCompleta({
      bridge: d.bridge,
      wrappers: d.puente,
      leerAjustes: () => d.leerAjustes(fresco),
      aplicar: (cambios) => actualizar((s) => ({ ...s, ...cambios })),
      alAjustes: d.alAjustes,
    });
  }, [actualizar]);

  useEventoTerminal('tasa_actualizada', (tasa) => {
    const n = Number(tasa);
    if (Number.isFinite(n)) actualizar((s) => ({ ...s, tasaOficial: n || 1 }));
  });
  useEventoTerminal('datos_sincronizados', () => { cargar(true); });

  const agregar = useCallback((producto, cantidad) => {
    if (!producto) return;
    if (carrito.esPromo2x1(producto.nombre)) {
      actualizar((s) => ({ ...s, promo2x1: producto }));
      return;
    }
    actualizar((s) => ({ ...carrito.agregarProducto(s, producto, cantidad), busqueda: '' }));
    enfocarBusqueda();
  }, [actualizar, enfocarBusqueda]);

  // A scanned or typed code; true when it was taken.
  const aceptarCodigo = useCallback((texto) => {
    const r = leerCodigo(texto, ref.current.catalogo);
    if (!r) return false;
    agregar(r.producto, r.cantidad);
    return true;
  }, [agregar]);

  const escribirCliente = useCallback((campo, valor) => {
    clearTimeout(temporizadorCliente.current);
    const sec = ++busquedaCliente.current;
    const r = cliente.escribirCampo(ref.current, campo, valor);
    actualizar(() => r.estado);
    if (!r.consulta) return;
    const desdeCache = campo === 'nombre';
    const buscar = () => cliente.buscarClientes(r.consulta, {
      puente: deps.current.puente, actualizar, leer, desdeCache, vigente: () => sec === busquedaCliente.current,
    });
    if (desdeCache && ref.current.cacheClientes[r.consulta.toLowerCase()]) { buscar(); return; }
    temporizadorCliente.current = setTimeout(buscar, campo === 'documento' ? cliente.PAUSA_DOCUMENTO_MS : cliente.PAUSA_NOMBRE_MS);
  }, [actualizar, leer]);

  const acciones = useMemo(() => {
    const con = (fn) => (...args) => actualizar((s) => fn(s, ...args));
    const dependencias = () => ({ ...deps.current, actualizar, leer });
    return {
      agregar,
      aceptarCodigo,
      enfocarBusqueda,
      cambiarCantidad: con(carrito.cambiarCantidad),
      fijarCantidad: con(carrito.fijarCantidad),
      quitarLinea: (clave) => actualizar((s) => {
        const r = carrito.quitarLinea(s, clave);
        if (r === s) return s;
        return { ...r, lineaQuitada: { linea: s.carrito.find((l) => !r.carrito.includes(l)), cuentaId: s.ordenId } };
      }),
      // The waiters' list after a create or remove, and the one chosen.
      fijarMeseros: (meseros) => actualizar((s) => ({ ...s, meseros })),
      elegirMesero: (meseroId) => actualizar((s) => ({ ...s, meseroId })),
      olvidarLineaQuitada: () => actualizar((s) => (s.lineaQuitada ? { ...s, lineaQuitada: null } : s)),
      pedirCancelacion: (clave) => actualizar((s) => ({ ...s, cancelacionPara: clave })),
      cerrarCancelacion: () => actualizar((s) => ({ ...s, cancelacionPara: null })),
      cancelarCantidad: (clave, cantidad) => actualizar((s) => ({ ...carrito.cancelarCantidad(s, clave, cantidad), cancelacionPara: null })),
      quitarProducto: (productoId) => actualizar((s) => {
        const linea = s.carrito.find((l) => l.producto_id === productoId && !l.impreso_cocina);
        return linea ? carrito.quitarLinea(s, descuentos.claveLinea(linea)) : s;
      }),
      reemplazarPorSimilar: (clave, producto) => {
        const r = carrito.reemplazarPorSimilar(ref.current, clave, producto);
        actualizar(() => ({ ...r.estado, similaresPara: null }));
        if (r.mensaje) deps.current.mostrarAviso(true, r.mensaje);
      },
      agregarPromocion: (datos) => {
        actualizar((s) => ({ ...carrito.agregarPromocion(s, datos), promo2x1: null }));
        deps.current.mostrarAviso(true, 'Promo 2x1 Cócteles agregada a la orden');
      },
      // A button whose screen comes with a later module.
      avisarProximamente: (titulo) => actualizar((s) => ({ ...s, proximamente: titulo })),
      cerrarProximamente: () => actualizar((s) => ({ ...s, proximamente: null })),
      cerrarPromocion: () => actualizar((s) => ({ ...s, promo2x1: null })),
      abrirSimilares: (clave) => actualizar((s) => ({ ...s, similaresPara: clave })),
      cerrarSimilares: () => actualizar((s) => ({ ...s, similaresPara: null })),
      abrirNota: (clave) => actualizar((s) => ({ ...s, notaPara: clave })),
      cerrarNota: () => actualizar((s) => ({ ...s, notaPara: null })),
      guardarNota: (productoId, texto) => actualizar((s) => ({ ...guardarNota(s, productoId, texto), notaPara: null })),
      fijarPrecioCustom: con(fijarPrecioCustom),
      nuevaVenta: () => {
        actualizar(carrito.nuevaVenta);
        enfocarBusqueda();
      },
      setBusqueda: (texto) => actualizar((s) => ({
        ...s,
        busqueda: texto,
        resaltado: texto.trim() ? 0 : -1,
        categoria: texto ? TODOS : s.categoria,
      })),
      setCategoria: (categoria) => actualizar((s) => ({ ...s, categoria, resaltado: -1 })),
      setResaltado: (resaltado) => actualizar((s) => ({ ...s, resaltado })),
      elegirListaGlobal: con(precios.elegirListaGlobal),
      elegirListaLinea: con(precios.elegirListaLinea),
      elegirListaCliente: (listaId) => guardarTarifaCliente(ref.current, listaId, dependencias()),
      // The entry's selector outside a registered customer: reprice only.
      elegirListaEntrada: con(precios.elegirListaCliente),
      escribirCliente,
      mostrarSugerencias: () => actualizar((s) => (s.sugerenciasClientes.length ? { ...s, dropdownClientes: true } : s)),
      cerrarSugerencias: () => actualizar((s) => ({ ...s, dropdownClientes: false })),
      elegirSugerencia: con(cliente.elegirSugerencia),
      quitarCliente: con(cliente.quitarCliente),
      entrarEdicion: con(cliente.entrarEdicion),
      cancelarEdicion: con(cliente.cancelarEdicion),
      guardarCliente: () => cliente.guardarCliente(ref.current, dependencias()),
      buscarPorDocumento: () => cliente.buscarPorDocumento(ref.current, dependencias()),
      enfocarCliente: () => campoCliente.current?.focus(),
      aplicarDescuento: con(descuentos.aplicarDescuento),
      quitarDescuento: con(descuentos.quitarDescuento),
      quitarTodosLosDescuentos: con(descuentos.quitarTodosLosDescuentos),
    };
  }, [actualizar, leer, agregar, aceptarCodigo, enfocarBusqueda, escribirCliente]);

  const indice = useMemo(() => indexarCatalogo(estado.catalogo), [estado.catalogo]);
  const filtro = useMemo(() => crearFiltro(estado.catalogo), [estado.catalogo]);
  // The folding of a large catalogue waits until the grid has been painted
  // and the page is idle.
  useEffect(() => {
    if (estado.cargando) return undefined;
    const t = setTimeout(filtro.preparar, PAUSA_PREPARAR_MS);
    return () => clearTimeout(t);
  }, [filtro, estado.cargando]);
  const categorias = useMemo(() => categoriasDe(estado.catalogo), [estado.catalogo]);
  const filtrados = filtro.filtrar(estado.categoria, estado.busqueda);
  const totales = descuentos.calcularTotales(estado.carrito, estado.descuentoGeneral);
  const tasa = tasaEfectiva(estado.tasaOficial, estado.puntosAjuste);

  return {
    estado,
    leer,
    actualizar,
    cargar,
    acciones,
    filtrados,
    categorias,
    productoDe: indice.productoDe,
    contarSimilares: indice.contarSimilares,
    totales,
    tasa,
    // The lines as every back-end operation takes them.
    lineasParaEnviar: () => descuentos.lineasConDescuento(ref.current.carrito),
    campoBusqueda,
    campoCliente,
  };
}
