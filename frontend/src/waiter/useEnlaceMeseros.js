// The waiters' side for as long as the main screen lives: its three events,
// and the realtime channel that wakes the intake while the terminal has a
// real branch and the module is on.
import { useEffect } from 'react';
import { useAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import { usePuenteApp } from '../core/puente/usePuenteApp.js';
import { useEventoTerminal } from '../core/puente/useEventoTerminal.js';
import { recortar } from '../core/texto/texto.js';
import { alAlertaPago, alComandaRecibida, alPrecuentaRemota } from './avisosMeseros.js';
import { abrirCanalComandas, sedeConCanal } from './canalComandas.js';

// `contexto`: {vista, estado, actualizar, recargarCuentas, showToast}.
export function useEnlaceMeseros(contexto) {
  // Each handler reads the context of the render that is current when the
  // event arrives.
  useEventoTerminal('comanda_recibida', (d) => alComandaRecibida(d, contexto));
  useEventoTerminal('alerta_pago', (a) => alAlertaPago(a, contexto));
  useEventoTerminal('precuenta_impresa_remota', (d) => alPrecuentaRemota(d, contexto));
  useCanalComandas();
}

function useCanalComandas() {
  const puente = usePuenteApp();
  const { ajustes } = useAjustes();
  const sede = recortar(ajustes?.sede_id) || 'sede-local';
  const encendido = ajustes != null && ajustes.modulo_mesero_activo !== false;
  const url = recortar(ajustes?.supabase_url);
  const clave = recortar(ajustes?.supabase_key);
  useEffect(() => {
    if (!encendido || !sedeConCanal(sede) || !url) return undefined;
    const canal = abrirCanalComandas({
      url,
      clave,
      sede,
      alCambio: () => { Promise.resolve(puente.ProcesarComandasEnVivo()).catch(() => {}); },
    });
    return () => canal.cerrar();
  }, [puente, encendido, sede, url, clave]);
}
