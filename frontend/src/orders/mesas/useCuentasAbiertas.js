// The open accounts the main screen holds (the header's badge counts them),
// reloaded on the back end's word and after every change the tables make.
import { useCallback, useRef, useState } from 'react';
import { useEventoTerminal } from '../../core/puente/useEventoTerminal.js';

export function useCuentasAbiertas({ puente, showToast }) {
  const [cuentas, setCuentas] = useState([]);
  const turno = useRef(0);
  // A failed load keeps the list shown; only the latest load lands.
  const recargar = useCallback(async () => {
    const t = ++turno.current;
    try {
      const lista = await puente.ObtenerCuentasAbiertas();
      if (t === turno.current && Array.isArray(lista)) setCuentas(lista);
    } catch (e) {
      console.error('Error cargando cuentas abiertas:', e);
    }
  }, [puente]);
  useEventoTerminal('mesas_actualizadas', () => { recargar(); });
  useEventoTerminal('error_impresion', (texto) => showToast?.(`⚠️ ${texto ?? ''}`, 'error'));
  return { cuentas, recargar };
}
