// The closings stored at this terminal, with the branch's closings the cloud
// import brings when online; and the reprint of one closing's receipt.
import { useCallback, useRef, useState } from 'react';
import { SIN_OPERACION } from '../sinOperacion.js';
import { enLinea as enLineaNavegador } from '../cuadre/lecturasNube.js';

export const AVISO_IMPRESO = 'Comprobante de cierre enviado a la impresora.';
export const PREFIJO_ERROR_IMPRESION = 'Error imprimiendo ticket: ';
export const PREFIJO_ERROR_HISTORIAL = 'No se pudo leer el historial de cierres: ';

const SIN_AVISO = () => {};

export async function leerHistorial(puente, enLinea = enLineaNavegador) {
  const leer = async () => {
    const r = await puente.ObtenerHistorialCierresTurno();
    return Array.isArray(r) ? r : [];
  };
  let lista = await leer();
  if (enLinea()) {
    let traidos = 0;
    try {
      traidos = Number(await puente.SincronizarCierresTurnoNube()) || 0;
    } catch {
      // the cloud's share is optional; the local list stands
    }
    if (traidos > 0) lista = await leer();
  }
  return lista;
}

export function useHistorialCierres({ puente, mostrarAviso = SIN_AVISO, enLinea = enLineaNavegador }) {
  const [lista, setLista] = useState([]);
  const [cargando, setCargando] = useState(false);
  const [imprimiendo, setImprimiendo] = useState(() => new Set());
  const turno = useRef(0);

  // The newest load wins; an older one that answers later is dropped.
  const cargar = useCallback(async () => {
    const mio = ++turno.current;
    setCargando(true);
    try {
      const l = await leerHistorial(puente, enLinea);
      if (mio === turno.current) setLista(l);
    } catch (e) {
      console.error('Error cargando historial de cierres:', e);
      if (mio === turno.current) mostrarAviso(false, PREFIJO_ERROR_HISTORIAL + (e?.message ?? String(e)));
    } finally {
      if (mio === turno.current) setCargando(false);
    }
  }, [puente, enLinea, mostrarAviso]);

  const marcar = (id, si) => setImprimiendo((prev) => {
    const s = new Set(prev);
    if (si) s.add(id); else s.delete(id);
    return s;
  });

  const reimprimir = useCallback(async (id) => {
    marcar(id, true);
    try {
      const r = await puente.ImprimirTicketCierreTurno(id);
      if (r !== SIN_OPERACION) mostrarAviso(true, AVISO_IMPRESO);
    } catch (e) {
      mostrarAviso(false, PREFIJO_ERROR_IMPRESION + (e?.message ?? String(e)));
    } finally {
      marcar(id, false);
    }
  }, [puente, mostrarAviso]);

  return { lista, cargando, imprimiendo, cargar, reimprimir };
}
