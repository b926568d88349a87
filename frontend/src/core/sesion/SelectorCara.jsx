// Decides, on every render, which face the main screen shows; the sale
// counter's face is the children's, given the cashier, the sign-out, the
// company's time zone and the price lists. `precargar`, when given, asks for
// what the sale counter's face needs once a first face has painted.
import { startTransition, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { usePuenteApp } from '../puente/usePuenteApp.js';
import { useEsperaPuente, usePuenteListo } from '../puente/usePuenteListo.js';
import { llamar, ofrece, operaciones } from '../puente/puente.js';
import { useAjustes } from '../ajustes/ProveedorAjustes.jsx';
import { aplicarTema, leerTema } from '../temas/temas.js';
import { ZONA_PREDETERMINADA } from '../fechas/marcasTiempo.js';
import { trasPintar } from '../comun/trasPintar.js';
import { CARA, caraVisible, terminalConfiguradoSegun } from './caras.js';
import { useEstadoBloqueo } from './useEstadoBloqueo.js';
import PantallaBloqueo from './PantallaBloqueo.jsx';
import AsistenteConfiguracion from './AsistenteConfiguracion.jsx';
import CaraArranque from './CaraArranque.jsx';

// A reload moments after the first face (a key pressed twice) should not find
// the browser still fetching and storing what `precargar` asked for.
const PAUSA_PRECARGA_MS = 1000;

export default function SelectorCara({ children, precargar }) {
  const puente = usePuenteApp();
  const listo = usePuenteListo();
  const { ajustes, leidos, error } = useAjustes();
  const [terminalConfigurado, setTerminalConfigurado] = useState(true);
  const [cajeroActivo, setCajeroActivo] = useState(null);
  const [zonaHoraria, setZonaHoraria] = useState(ZONA_PREDETERMINADA);
  const [listasPrecios, setListasPrecios] = useState([]);
  const bloqueo = useEstadoBloqueo();
  // Without a back end at all, the lock screen after the frame's bounded wait.
  const esperaAgotada = useEsperaPuente({ intentos: 25, pausaMs: 100 });

  useEffect(() => { aplicarTema(leerTema()); }, []);

  // The first settings the back end gives decide whether this till is set
  // up; later reads must not swap the face under the cashier. Decided
  // before the browser paints, so no wrong face shows for a frame.
  const decidido = useRef(false);
  useLayoutEffect(() => {
    if (decidido.current || !leidos) return;
    if (error) {
      decidido.current = true;
      console.error('Error verificando configuración inicial:', error);
      return;
    }
    if (!ajustes) return;
    decidido.current = true;
    setTerminalConfigurado((actual) => terminalConfiguradoSegun(ajustes, actual));
    if (ajustes.esquema_colores) aplicarTema(ajustes.esquema_colores);
  }, [leidos, ajustes, error]);

  useEffect(() => {
    if (ajustes?.zona_horaria) setZonaHoraria(ajustes.zona_horaria);
  }, [ajustes]);

  useEffect(() => {
    if (!listo) return undefined;
    let vivo = true;
    Promise.resolve()
      .then(() => puente.ObtenerListasPrecios())
      .then((listas) => { if (vivo && Array.isArray(listas)) setListasPrecios(listas); })
      .catch((e) => console.error('Error cargando listas de precios:', e));
    return () => { vivo = false; };
  }, [listo, puente]);

  const { vaciar } = bloqueo;
  const cerrarSesion = useCallback(async () => {
    const id = cajeroActivo?.id ?? '';
    try {
      if (ofrece('CerrarSesionCajero')) await llamar('CerrarSesionCajero', id);
    } catch (e) {
      console.error('Error cerrando sesión:', e);
    }
    setCajeroActivo(null);
    vaciar();
  }, [cajeroActivo, vaciar]);

  // A transition: a sale counter's face still loading leaves the lock screen
  // shown (under a Suspense boundary) rather than an empty frame.
  const entrar = useCallback((cajero) => startTransition(() => setCajeroActivo(cajero)), []);

  const cara = !leidos && (listo || !esperaAgotada) ? null : caraVisible({ terminalConfigurado, cajeroActivo });
  const precargado = useRef(false);
  useEffect(() => {
    if (!precargar || precargado.current || !cara) return;
    precargado.current = true;
    trasPintar(precargar, { pausaMs: PAUSA_PRECARGA_MS });
  }, [cara, precargar]);

  switch (cara) {
    case null:
      return <CaraArranque />;
    case CARA.configuracion:
      return <AsistenteConfiguracion app={operaciones} onConfigurado={() => setTerminalConfigurado(true)} />;
    case CARA.bloqueo:
      return <PantallaBloqueo app={operaciones} estado={bloqueo} onEntrar={entrar} />;
    default:
      return children({ cajero: cajeroActivo, cerrarSesion, zonaHoraria, listasPrecios });
  }
}
