// Decides, on every render, which face the main screen shows; the sale
// counter's face is the children's, given the cashier, the sign-out, the
// company's time zone and the price lists.
import { useCallback, useEffect, useState } from 'react';
import { objetoEnlazado, usePuenteApp } from '../puente/usePuenteApp.js';
import { aplicarTema, leerTema } from '../temas/temas.js';
import { ZONA_PREDETERMINADA } from '../fechas/marcasTiempo.js';
import { CARA, caraVisible, terminalConfiguradoSegun } from './caras.js';
import { useEstadoBloqueo } from './useEstadoBloqueo.js';
import PantallaBloqueo from './PantallaBloqueo.jsx';
import AsistenteConfiguracion from './AsistenteConfiguracion.jsx';

export const ESPERA_PUENTE = { intentos: 50, pausaMs: 100 };

export default function SelectorCara({ children }) {
  const puente = usePuenteApp();
  const [terminalConfigurado, setTerminalConfigurado] = useState(true);
  const [cajeroActivo, setCajeroActivo] = useState(null);
  const [zonaHoraria, setZonaHoraria] = useState(ZONA_PREDETERMINADA);
  const [listasPrecios, setListasPrecios] = useState([]);
  const bloqueo = useEstadoBloqueo();

  useEffect(() => {
    aplicarTema(leerTema());
    let vivo = true;
    let intentos = 0;
    let espera = null;
    const leer = async () => {
      try {
        const c = await puente.GetConfig();
        if (!vivo) return;
        setTerminalConfigurado((actual) => terminalConfiguradoSegun(c, actual));
        if (c?.esquema_colores) aplicarTema(c.esquema_colores);
        if (c?.zona_horaria) setZonaHoraria(c.zona_horaria);
      } catch (e) {
        console.error('Error verificando configuración inicial:', e);
      }
      try {
        const listas = await puente.ObtenerListasPrecios();
        if (vivo && Array.isArray(listas)) setListasPrecios(listas);
      } catch (e) {
        console.error('Error cargando listas de precios:', e);
      }
    };
    const probar = () => {
      if (!vivo) return;
      if (puente.isAvailable || intentos >= ESPERA_PUENTE.intentos) { leer(); return; }
      intentos += 1;
      espera = setTimeout(probar, ESPERA_PUENTE.pausaMs);
    };
    probar();
    return () => { vivo = false; clearTimeout(espera); };
  }, [puente]);

  const { vaciar } = bloqueo;
  const cerrarSesion = useCallback(async () => {
    const app = objetoEnlazado();
    const id = cajeroActivo?.id ?? '';
    try {
      if (typeof app?.CerrarSesionCajero === 'function') await app.CerrarSesionCajero(id);
    } catch (e) {
      console.error('Error cerrando sesión:', e);
    }
    setCajeroActivo(null);
    vaciar();
  }, [cajeroActivo, vaciar]);

  switch (caraVisible({ terminalConfigurado, cajeroActivo })) {
    case CARA.configuracion:
      return <AsistenteConfiguracion app={objetoEnlazado} onConfigurado={() => setTerminalConfigurado(true)} />;
    case CARA.bloqueo:
      return <PantallaBloqueo app={objetoEnlazado} estado={bloqueo} onEntrar={setCajeroActivo} />;
    default:
      return children({ cajero: cajeroActivo, cerrarSesion, zonaHoraria, listasPrecios });
  }
}
