// The main screen: header, side menu, the current view and the frame's
// dialogs, notice, shortcuts and idle detector around it.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { usePuenteApp } from '../core/puente/usePuenteApp.js';
import { useEventoTerminal } from '../core/puente/useEventoTerminal.js';
import { useAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import { aplicarTema, EVENTO_TEMA, guardarTemaEnAjustes, leerTema } from '../core/temas/temas.js';
import { EVENTO_DISENO, leerDiseno } from '../core/temas/diseno.js';
import { EVENTO_ZOOM } from '../core/temas/zoom.js';
import { leerRubro } from '../core/marco/rubro.js';
import { tasaEfectiva } from '../core/marco/tasa.js';
import { useAvisoPrincipal } from '../core/marco/useAvisoPrincipal.js';
import { useDetectorInactividad } from '../core/marco/useDetectorInactividad.js';
import { useAtajosTeclado } from '../core/marco/atajos.js';
import { anchoBarra } from '../core/marco/barra.js';
import { useArranque, useRetirarTutorialAntiguo, useZoomPagina } from '../core/marco/useArranque.js';
import { ajustesDelMarco } from '../core/marco/cargaAjustes.js';
import { solicitarAprobacionGerente } from '../core/aprobacion/solicitarAprobacionGerente.js';
import { useVenta } from '../pos/venta/useVenta.js';
import { pedirDescuento } from '../pos/descuentos/pedirDescuento.js';
import { useToasts } from '../core/toasts/useToasts.js';
import { useCuentasAbiertas } from '../orders/mesas/useCuentasAbiertas.js';
import { enlazarCuenta } from '../orders/cuenta/enlazarCuenta.js';
import ListaToasts from '../core/toasts/ListaToasts.jsx';
import Cabecera from '../core/marco/Cabecera.jsx';
import MenuLateral from '../core/marco/MenuLateral.jsx';
import AvisoPrincipal from '../core/marco/AvisoPrincipal.jsx';
import BannerActualizacion from '../core/actualizacion/BannerActualizacion.jsx';
import DialogoActualizacion from '../core/actualizacion/DialogoActualizacion.jsx';
import GuiaDelMarco from './GuiaDelMarco.jsx';
import VentanaAdministracion from '../core/admin/VentanaAdministracion.jsx';
import DialogosVentaCerrada from '../pos/dialogos/DialogosVentaCerrada.jsx';
import ContenidoVista from './ContenidoVista.jsx';
import { registro } from './registro.js';
import { entradasMenu, pestanasCabecera, vistaAPantallaCompleta } from './vistas.js';

// `cajero`, `onCerrarSesion`, the company's time zone and the price lists
// come from the face choice around it; the views get the last two.
export default function PantallaPrincipal({ cajero = null, onCerrarSesion, zonaHoraria, listasPrecios }) {
  const puente = usePuenteApp();
  const { ajustes, actuales, recargar } = useAjustes();
  const [vista, setVista] = useState(registro.vistaInicial);
  const [menuAbierto, setMenuAbierto] = useState(false);
  const [rubro] = useState(() => leerRubro());
  const [diseno, setDiseno] = useState(() => leerDiseno());
  const [zoom, setZoom] = useState(100);
  const [columnas, setColumnas] = useState(3);
  const [tema, setTema] = useState('oscuro');
  const [listaTemasAbierta, setListaTemasAbierta] = useState(false);
  const [infoActualizacion, setInfoActualizacion] = useState(null);
  const [bannerActualizacion, setBannerActualizacion] = useState(false);
  const [dialogoActualizacion, setDialogoActualizacion] = useState(false);
  const [adminAbierta, setAdminAbierta] = useState(false);
  const [pestanaAdmin, setPestanaAdmin] = useState('apariencia');
  const [tourAbierto, setTourAbierto] = useState(false);
  const [sincronizando, setSincronizando] = useState(false);
  const [dialogo, setDialogo] = useState(null);
  // The method a quick-payment button preselects in the checkout.
  const [metodoCobro, setMetodoCobro] = useState('');
  const abrirDialogo = useCallback((id, opciones) => {
    setMetodoCobro(opciones?.metodo ?? '');
    setDialogo(id);
  }, []);
  // A finished sale's detail or payment editor opened by a screen, and the
  // key the tips screen reloads by after a correction or a refund.
  const [ventaCerrada, setVentaCerrada] = useState(null);
  const [refreshKey, setRefreshKey] = useState(0);
  const onVerDetalle = useCallback((v) => setVentaCerrada({ tipo: 'detalle', venta: v }), []);
  const onEditarPagos = useCallback((v, pagos) => setVentaCerrada({ tipo: 'pagos', venta: v, pagos: pagos ?? [] }), []);
  const onVentaCorregida = useCallback(() => setRefreshKey((k) => k + 1), []);
  // The sale counter registers here what F6 and F8 do.
  const accionesVenta = useRef({});

  const { aviso, desvaneciendo, mostrarAviso, cerrarAviso } = useAvisoPrincipal();
  const { toasts, showToast, dismiss } = useToasts();
  const { cuentas: cuentasAbiertas, recargar: recargarCuentas } = useCuentasAbiertas({ puente, showToast });

  useEffect(() => {
    aplicarTema(leerTema());
    const alTema = (e) => setTema(e.detail?.tema ?? leerTema());
    const alDiseno = (e) => setDiseno(e.detail);
    const alZoom = (e) => setZoom(Number(e.detail) || 100);
    window.addEventListener(EVENTO_TEMA, alTema);
    window.addEventListener(EVENTO_DISENO, alDiseno);
    window.addEventListener(EVENTO_ZOOM, alZoom);
    setTema(leerTema());
    return () => {
      window.removeEventListener(EVENTO_TEMA, alTema);
      window.removeEventListener(EVENTO_DISENO, alDiseno);
      window.removeEventListener(EVENTO_ZOOM, alZoom);
    };
  }, []);

  const aplicarAjustes = useCallback((c) => {
    if (c.zoom) setZoom(c.zoom);
    if (c.columnas) setColumnas(c.columnas);
    if (c.diseno) setDiseno(c.diseno);
  }, []);
  // The sale, which every screen and dialog of the counter acts on. Its full
  // load reads the shared settings: as read at start, fresh after a sync.
  const venta = useVenta({
    puente,
    leerAjustes: (fresco) => (fresco ? recargar() : actuales()),
    alAjustes: (c) => aplicarAjustes(ajustesDelMarco(c)),
    mostrarAviso,
    showToast,
  });
  const { tasaOficial, puntosAjuste, alertasPago, catalogo: productos } = venta.estado;
  // The open-account actions, one object for the life of the screen.
  const depsCuenta = useRef(null);
  depsCuenta.current = { venta, puente, rubro, cajero, showToast, recargarCuentas, cuentasAbiertas, onVista: setVista };
  const cuenta = useMemo(() => enlazarCuenta(() => depsCuenta.current), []);
  // What later subsystems follow for as long as this screen lives (the
  // waiters' events and realtime channel). The registry's list never
  // changes, so the hooks keep their order.
  const contextoEnlaces = { vista, estado: venta.estado, actualizar: venta.actualizar, recargarCuentas, showToast };
  for (const usarEnlace of registro.enlaces) usarEnlace(contextoEnlaces);
  const cargar = useCallback(() => venta.cargar(false), [venta.cargar]);
  const recargarTodo = useCallback(() => venta.cargar(true), [venta.cargar]);

  // The sale's rate follows every read of the settings (a save, a sync); the
  // sale hook follows the rates the back end announces and its pulls.
  const { actualizar: actualizarVenta } = venta;
  useEffect(() => {
    if (!ajustes) return;
    actualizarVenta((s) => ({ ...s, tasaOficial: Number(ajustes.tasa_bcv_nube) || 1, puntosAjuste: Number(ajustes.puntos_ajuste) || 0 }));
  }, [ajustes, actualizarVenta]);

  const alHaberActualizacion = (r) => { setInfoActualizacion(r); setBannerActualizacion(true); };
  // The hourly check of the back end announces new versions.
  useEventoTerminal('update_available', alHaberActualizacion);

  useArranque({
    puente,
    cargar,
    alHaberActualizacion,
  });
  useZoomPagina(zoom);
  useRetirarTutorialAntiguo(productos.length);
  useDetectorInactividad(puente.SetModoReposo);

  const cambiarTema = (id) => {
    setTema(id);
    setListaTemasAbierta(false);
    aplicarTema(id);
    guardarTemaEnAjustes(puente, actuales, id, diseno);
  };

  // One run at a time, also for two presses before the buttons re-render.
  const sincronizandoYa = useRef(false);
  const sincronizar = async () => {
    const accion = registro.acciones.sincronizarAhora;
    if (!accion || sincronizandoYa.current) return;
    sincronizandoYa.current = true;
    setSincronizando(true);
    try {
      await accion(puente, { recargar: recargarTodo, mostrarAviso });
    } finally {
      sincronizandoYa.current = false;
      setSincronizando(false);
    }
  };

  const buscarActualizaciones = async () => {
    mostrarAviso(true, 'Buscando actualizaciones...');
    try {
      const r = await puente.CheckForUpdates();
      setInfoActualizacion(r);
      if (r?.has_update) setDialogoActualizacion(true);
      else mostrarAviso(true, `Tu sistema está actualizado (v${r?.current_version})`);
    } catch (e) {
      mostrarAviso(false, `Error buscando actualizaciones: ${e?.message || 'Fallo de conexión'}`);
    }
  };

  const abrirConfiguraciones = () => {
    solicitarAprobacionGerente('acceder a la sección de administración').then(() => {
      setPestanaAdmin('impresoras');
      setAdminAbierta(true);
    });
  };

  // F2 and the cart's discount buttons: approval first unless ADMIN.
  const abrirDescuento = (peticion) => pedirDescuento({ venta, rol: cajero?.rol, abrir: () => setDialogo('descuento'), peticion });

  useAtajosTeclado({
    guia: () => setTourAbierto(true),
    descuento: () => abrirDescuento(),
    buscar: () => setDialogo('buscar'),
    cliente: () => accionesVenta.current.enfocarCliente?.(),
    espera: () => accionesVenta.current.ponerEnEspera?.(),
    cobrar: () => (cuenta.pagadaCargada() ? cuenta.liberarCargada() : abrirDialogo('cobrar')),
  }, dialogo != null);

  const cerrarDialogo = useCallback(() => setDialogo(null), []);
  const propiasVenta = { venta, cajero, rubro, cuentasAbiertas, cuenta, abrirDialogo, abrirDescuento, mostrarAviso, showToast };
  const cerrarMenu = useCallback(() => setMenuAbierto(false), []);
  // The view's scroller stands still under the open menu (.marco-tras-menu);
  // one that shows its bar keeps the bar's room.
  const desplazable = useRef(null);
  const [reservarBarra, setReservarBarra] = useState(false);
  const abrirMenu = () => {
    setReservarBarra(anchoBarra(desplazable.current) > 2);
    setMenuAbierto(true);
    // A view may send its reads while the cashier picks it from the menu.
    for (const v of registro.vistas) if (v.id !== vista) v.adelantar?.(puente);
  };
  const cerrarListaTemas = useCallback(() => setListaTemasAbierta(false), []);
  const contexto = { diseno, rubro, cuentasAbiertas: cuentasAbiertas.length };
  const completa = vistaAPantallaCompleta(registro, vista, contexto);
  const guiaAdmin = adminAbierta ? registro.pestanasAdmin.find((p) => p.id === pestanaAdmin)?.guia : null;

  return (
    <div className={`flex h-full flex-col bg-lienzo text-texto${menuAbierto ? ' marco-tras-menu' : ''}`}>
      <Cabecera
        pestanas={pestanasCabecera(registro, contexto)}
        vista={vista}
        onVista={setVista}
        tasa={tasaEfectiva(tasaOficial, puntosAjuste)}
        infoActualizacion={infoActualizacion}
        onActualizar={() => setDialogoActualizacion(true)}
        sincronizando={sincronizando}
        onSincronizar={sincronizar}
        onGuia={() => setTourAbierto(true)}
        temaProps={{ tema, abierto: listaTemasAbierta, onAbrir: () => setListaTemasAbierta(true), onCerrar: cerrarListaTemas, onElegir: cambiarTema }}
        alertasPago={alertasPago.length}
        onAlertas={() => setDialogo('alertas')}
        cajero={cajero}
        onMenu={abrirMenu}
        onCarrito={() => setDialogo('carrito')}
        conBarra={completa}
      />
      <main className={`min-h-0 flex-1 ${completa ? '' : 'px-3 pb-3 lg:px-4 lg:pb-4'}`}>
        <div ref={desplazable} className={`h-full overflow-auto ${completa ? '' : 'panel-principal rounded-2xl border'}${menuAbierto && reservarBarra ? ' reserva-barra' : ''}`}>
          <ContenidoVista
            vista={vista}
            diseno={diseno}
            columnas={columnas}
            acciones={accionesVenta}
            {...propiasVenta}
            zonaHoraria={zonaHoraria}
            listasPrecios={listasPrecios}
            onVista={setVista}
            tasa={tasaEfectiva(tasaOficial, puntosAjuste)}
            cajero={cajero}
            onCerrarSesion={onCerrarSesion}
            onVerDetalle={onVerDetalle}
            onEditarPagos={onEditarPagos}
            onVentaCorregida={onVentaCorregida}
            refreshKey={refreshKey}
          />
        </div>
      </main>

      <MenuLateral
        abierto={menuAbierto}
        onCerrar={cerrarMenu}
        vistasGestion={entradasMenu(registro, 'gestion', contexto)}
        vistasAdministracion={entradasMenu(registro, 'administracion', contexto)}
        vista={vista}
        onVista={setVista}
        tema={tema}
        onTema={cambiarTema}
        onConfiguraciones={abrirConfiguraciones}
        onBuscarActualizaciones={buscarActualizaciones}
        sincronizando={sincronizando}
        onSincronizar={sincronizar}
        onTutorial={() => setTourAbierto(true)}
        cajero={cajero}
        onCerrarSesion={onCerrarSesion}
      />

      <AvisoPrincipal aviso={aviso} desvaneciendo={desvaneciendo} onCerrar={cerrarAviso} />
      <ListaToasts toasts={toasts} onDismiss={dismiss} />
      <BannerActualizacion
        visible={bannerActualizacion}
        info={infoActualizacion}
        onCerrar={() => setBannerActualizacion(false)}
        onActualizar={() => { setBannerActualizacion(false); setDialogoActualizacion(true); }}
      />
      <VentanaAdministracion
        abierta={adminAbierta}
        pestanas={registro.pestanasAdmin}
        pestana={pestanaAdmin}
        onPestana={setPestanaAdmin}
        pestanasDe={registro.pestanasDe}
        onCerrar={() => setAdminAbierta(false)}
        puntosAjuste={puntosAjuste}
        mostrarAviso={mostrarAviso}
        sincronizando={sincronizando}
        onSincronizar={sincronizar}
      />
      {registro.dialogos.map(({ id, Componente }) => (
        <Componente key={id} abierto={dialogo === id} onCerrar={cerrarDialogo} {...propiasVenta} metodo={id === 'cobrar' ? metodoCobro : undefined} />
      ))}
      <DialogosVentaCerrada
        peticion={ventaCerrada}
        metodos={venta.estado.metodos}
        zonaHoraria={zonaHoraria}
        showToast={showToast}
        onCerrar={() => setVentaCerrada(null)}
        onGuardado={onVentaCorregida}
      />
      <DialogoActualizacion abierto={dialogoActualizacion && infoActualizacion != null} info={infoActualizacion} onCerrar={() => setDialogoActualizacion(false)} />
      <GuiaDelMarco
        guiaAdmin={guiaAdmin}
        abierto={tourAbierto}
        onCerrar={() => setTourAbierto(false)}
        modulos={registro.modulosGuia}
        modulo={vista}
      />
    </div>
  );
}
