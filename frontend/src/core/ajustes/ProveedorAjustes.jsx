// The settings row (`GetConfig`), read once when the back end is ready and
// shared by every screen; read again after each write of the settings and
// when a screen asks for a fresh copy (a sync, the administration window).
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import { usePuenteApp } from '../puente/usePuenteApp.js';
import { usePuenteListo } from '../puente/usePuenteListo.js';
import { puenteDe, trasOperacion } from '../puente/puente.js';

export const ESCRIBE_AJUSTES = (op) => op.startsWith('Save') || op === 'UpdateConfig';

const AjustesContexto = createContext(null);

export function ProveedorAjustes({ children }) {
  const puente = usePuenteApp();
  const listo = usePuenteListo();
  // The first read may have answered before the page's script ran: then the
  // first frame already has the settings, and no read waits for the back end.
  const [estado, setEstado] = useState(() => {
    const leida = puenteDe(window).yaLeida('GetConfig');
    return leida ? { ajustes: leida.valor ?? null, leidos: true, error: null } : { ajustes: null, leidos: false, error: null };
  });
  const actual = useRef({ puente, estado, cola: null });
  const leidosAlMontar = useRef(estado.leidos);
  actual.current.puente = puente;
  actual.current.estado = estado;

  // Reads queue up, so a read asked for after a write never returns what an
  // earlier read saw before that write.
  const recargar = useCallback(() => {
    const ref = actual.current;
    const leer = () => Promise.resolve(ref.puente.GetConfig()).then(
      (c) => {
        const ajustes = c ?? null;
        ref.estado = { ajustes, leidos: true, error: null };
        setEstado(ref.estado);
        return ajustes;
      },
      (e) => {
        ref.estado = { ...ref.estado, leidos: true, error: e };
        setEstado(ref.estado);
        throw e;
      },
    );
    const lectura = (ref.cola ?? Promise.resolve()).catch(() => {}).then(leer);
    ref.cola = lectura;
    lectura.finally(() => { if (ref.cola === lectura) ref.cola = null; }).catch(() => {});
    return lectura;
  }, []);

  // The settings as read, waiting for the read under way or starting one.
  const actuales = useCallback(() => {
    const ref = actual.current;
    if (ref.cola) return ref.cola;
    if (ref.estado.leidos && !ref.estado.error) return Promise.resolve(ref.estado.ajustes);
    return recargar();
  }, [recargar]);

  useEffect(() => {
    if (listo && !leidosAlMontar.current) recargar().catch(() => {});
  }, [listo, recargar]);

  useEffect(() => trasOperacion((op) => {
    if (ESCRIBE_AJUSTES(op)) recargar().catch(() => {});
  }), [recargar]);

  const valor = useMemo(() => ({ ...estado, recargar, actuales }), [estado, recargar, actuales]);
  return <AjustesContexto.Provider value={valor}>{children}</AjustesContexto.Provider>;
}

// {ajustes, leidos, error, recargar, actuales}
export function useAjustes() {
  const valor = useContext(AjustesContexto);
  if (!valor) throw new Error('useAjustes necesita un ProveedorAjustes por encima');
  return valor;
}

// The same, or null where no provider stands above (what only adds to a
// screen, such as its cloud line, then stays out).
export function useAjustesSiHay() {
  return useContext(AjustesContexto);
}
