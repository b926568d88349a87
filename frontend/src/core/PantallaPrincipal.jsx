// The main screen: header, side menu, the current view and the frame's
// dialogs, notice, shortcuts and idle detector around it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { usePuenteApp } from './puente/usePuenteApp.js';
import { aplicarTema, EVENTO_TEMA, guardarTemaEnAjustes, leerTema } from './temas/temas.js';
import { EVENTO_DISENO, leerDiseno } from './temas/diseno.js';
import { leerRubro, pestanasCabecera, vistaAPantallaCompleta } from './marco/vistas.js';
import { tasaEfectiva } from './marco/tasa.js';
import { useAvisoPrincipal } from './marco/useAvisoPrincipal.js';
import { useDetectorInactividad } from './marco/useDetectorInactividad.js';
import { useAtajosTeclado } from './marco/atajos.js';
import { useArranque, useRetirarTutorialAntiguo, useZoomPagina } from './marco/useArranque.js';
import { useEventoTerminal } from './marco/useEventoTerminal.js';
import { cargarAjustesMarco } from './marco/cargaAjustes.js';
import { sincronizarAhora } from './marco/sincronizar.js';
import { solicitarAprobacionGerente } from './aprobacion/solicitarAprobacionGerente.js';
import { useToasts } from './toasts/useToasts.js';
import ListaToasts from './toasts/ListaToasts.jsx';
import Cabecera from './marco/Cabecera.jsx';
import MenuLateral from './marco/MenuLateral.jsx';
import AvisoPrincipal from './marco/AvisoPrincipal.jsx';
import ContenidoVista from './marco/ContenidoVista.jsx';
import BannerActualizacion from './actualizacion/BannerActualizacion.jsx';
import DialogoActualizacion from './actualizacion/DialogoActualizacion.jsx';
import GuiaInteractiva from './tour/GuiaInteractiva.jsx';
import VentanaAdministracion from './admin/VentanaAdministracion.jsx';
import DialogoDescuento from '../pos/DialogoDescuento.jsx';
import DialogoBusquedaProductos from '../pos/DialogoBusquedaProductos.jsx';
import DialogoCobro from '../pos/DialogoCobro.jsx';
import PanelCarritoMovil from '../pos/PanelCarritoMovil.jsx';
import DialogoAlertasPago from '../waiter/DialogoAlertasPago.jsx';

// `cajero` and `onCerrarSesion` come from the face choice around it.
export default function PantallaPrincipal({ cajero = null, onCerrarSesion }) {
  const puente = usePuenteApp();
  const [vista, setVista] = useState('catalogo');
  const [menuAbierto, setMenuAbierto] = useState(false);
  const [rubro] = useState(() => leerRubro());
  const [diseno, setDiseno] = useState(() => leerDiseno());
  const [zoom, setZoom] = useState(100);
  const [columnas, setColumnas] = useState(3);
  const [tasaOficial, setTasaOficial] = useState(1);
  const [puntosAjuste, setPuntosAjuste] = useState(0);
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
  // Filled by the sale counter, the tables and the waiter link.
  const [productos] = useState([]);
  const [cuentasAbiertas] = useState([]);
  const [alertasPago] = useState([]);
  // The sale counter registers here what F6 and F8 do.
  const accionesVenta = useRef({});

  const { aviso, desvaneciendo, mostrarAviso, cerrarAviso } = useAvisoPrincipal();
  const { toasts, showToast, dismiss } = useToasts();

  useEffect(() => {
    aplicarTema(leerTema());
    const alTema = (e) => setTema(e.detail?.tema ?? leerTema());
    const alDiseno = (e) => setDiseno(e.detail);
    window.addEventListener(EVENTO_TEMA, alTema);
    window.addEventListener(EVENTO_DISENO, alDiseno);
    setTema(leerTema());
    return () => {
      window.removeEventListener(EVENTO_TEMA, alTema);
      window.removeEventListener(EVENTO_DISENO, alDiseno);
    };
  }, []);

  const cargar = useCallback(() => cargarAjustesMarco(puente, (c) => {
    setTasaOficial(c.tasaOficial);
    setPuntosAjuste(c.puntosAjuste);
    if (c.zoom) setZoom(c.zoom);
    if (c.columnas) setColumnas(c.columnas);
    if (c.diseno) setDiseno(c.diseno);
  }), [puente]);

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
    guardarTemaEnAjustes(puente, id, diseno);
  };

  const sincronizar = async () => {
    if (sincronizando) return;
    setSincronizando(true);
    try {
      await sincronizarAhora(puente, { recargar: cargar, mostrarAviso });
    } finally {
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

  useAtajosTeclado({
    guia: () => setTourAbierto(true),
    descuento: () => {
      if (cajero?.rol === 'ADMIN') setDialogo('descuento');
      else solicitarAprobacionGerente('Aplicar descuento').then(() => setDialogo('descuento'));
    },
    buscar: () => setDialogo('buscar'),
    cliente: () => accionesVenta.current.enfocarCliente?.(),
    espera: () => accionesVenta.current.ponerEnEspera?.(),
    cobrar: () => setDialogo('cobrar'),
  });

  const cerrarDialogo = useCallback(() => setDialogo(null), []);
  const cerrarMenu = useCallback(() => setMenuAbierto(false), []);
  const cerrarListaTemas = useCallback(() => setListaTemasAbierta(false), []);
  const completa = vistaAPantallaCompleta(vista, diseno);

  return (
    <div className="flex h-full flex-col bg-lienzo text-texto">
      <Cabecera
        pestanas={pestanasCabecera({ diseno, rubro })}
        vista={vista}
        onVista={setVista}
        cuentasAbiertas={cuentasAbiertas.length}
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
        onMenu={() => setMenuAbierto(true)}
        onCarrito={() => setDialogo('carrito')}
        conBarra={completa}
      />
      <main className={`min-h-0 flex-1 ${completa ? '' : 'px-3 pb-3 lg:px-4 lg:pb-4'}`}>
        <div className={`h-full overflow-auto ${completa ? '' : 'panel-principal rounded-2xl border'}`}>
          <ContenidoVista
            vista={vista}
            diseno={diseno}
            columnas={columnas}
            acciones={accionesVenta}
            mostrarAviso={mostrarAviso}
            showToast={showToast}
          />
        </div>
      </main>

      <MenuLateral
        abierto={menuAbierto}
        onCerrar={cerrarMenu}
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
        pestana={pestanaAdmin}
        onPestana={setPestanaAdmin}
        onCerrar={() => setAdminAbierta(false)}
        puntosAjuste={puntosAjuste}
        mostrarAviso={mostrarAviso}
        sincronizando={sincronizando}
        onSincronizar={sincronizar}
      />
      <DialogoDescuento abierto={dialogo === 'descuento'} onCerrar={cerrarDialogo} />
      <DialogoBusquedaProductos abierto={dialogo === 'buscar'} onCerrar={cerrarDialogo} />
      <DialogoCobro abierto={dialogo === 'cobrar'} onCerrar={cerrarDialogo} />
      <PanelCarritoMovil abierto={dialogo === 'carrito'} onCerrar={cerrarDialogo} />
      <DialogoAlertasPago abierto={dialogo === 'alertas'} onCerrar={cerrarDialogo} />
      <DialogoActualizacion abierto={dialogoActualizacion && infoActualizacion != null} info={infoActualizacion} onCerrar={() => setDialogoActualizacion(false)} />
      <GuiaInteractiva
        abierto={tourAbierto}
        onCerrar={() => setTourAbierto(false)}
        modulo={adminAbierta && pestanaAdmin === 'impresoras' ? 'impresoras' : vista}
      />
    </div>
  );
}
