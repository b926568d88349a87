// The count rows: laid out from the day's customer payments on loading, kept
// in step with them on every change of the figures, and edited by the
// cashier. A draft read on loading gives the rows instead.
import { useCallback, useMemo, useRef } from 'react';
import { useEstadoVivo } from '../../core/comun/useEstadoVivo.js';
import { kitArqueo } from './kitArqueo.js';
import { reconciliarClientes } from './reconciliar.js';
import { agregarFila, autollenarMetodo, cambiarModo, editarFila, entradasDeMetodo, esperadoDe, quitarFila } from './filas.js';

export { kitArqueo };

export const AVISO_SIN_CLIENTES = 'No se detectaron ventas asociadas a clientes en este día.';
export const AVISO_CORREGIDOS = 'Clientes del día sincronizados y corregidos según los métodos actuales.';
export const AVISO_AL_DIA = 'Todos los clientes del día ya se encuentran sincronizados y en sus métodos correctos.';

// The cashier's mode switch outlives the method list, which every refresh
// rebuilds from the base methods.
export function conModos(metodos, modos) {
  if (Object.keys(modos).length === 0) return metodos;
  return metodos.map((m) => (modos[m.id] && modos[m.id] !== m.modoArqueo ? { ...m, modoArqueo: modos[m.id] } : m));
}

// `e.nubePendiente`: the cloud's sales have not answered yet, so no row
// goes for want of its sale.
const reconciliarCon = (filas, e, modos) => reconciliarClientes(
  filas, e.clientes, conModos(e.metodos, modos), e.autoValidados, e.esperados, e.tasa, kitArqueo, Date.now(),
  { conservarSinVenta: e.nubePendiente === true },
);

const hayClientes = (clientes) => Object.values(clientes ?? {}).some((l) => Array.isArray(l) && l.length > 0);

const SIN_AVISO = () => {};

export function useConteoArqueo({ mostrarAviso = SIN_AVISO } = {}) {
  const [filas, setFilas, leerFilas] = useEstadoVivo([]);
  const [modos, setModos, leerModos] = useEstadoVivo({});
  const ultimo = useRef(null);
  // Read by the draft poll: when the cashier last touched the rows.
  const editadoEn = useRef(0);
  // The next draft save goes to the cloud at once.
  const urgente = useRef(false);

  const aplicar = useCallback((op) => {
    setFilas((prev) => {
      const r = op(prev);
      if (r.editadoEn) editadoEn.current = r.editadoEn;
      return r.filas;
    });
  }, [setFilas]);

  // `borrador`: what the draft gave, when it gave rows.
  const alCargar = useCallback(async (estado, borrador = null) => {
    ultimo.current = estado;
    setModos({});
    setFilas(borrador?.aplicado ? borrador.filas : reconciliarCon([], estado, {}).filas);
  }, [setFilas, setModos]);

  const alCambiarCifras = useCallback((estado) => {
    ultimo.current = estado;
    setFilas((prev) => {
      const r = reconciliarCon(prev, estado, leerModos());
      return r.cambio ? r.filas : prev;
    });
  }, [setFilas, leerModos]);

  const sincronizar = useCallback(() => {
    const e = ultimo.current;
    if (!e) return;
    if (!hayClientes(e.clientes)) {
      mostrarAviso('advertencia', AVISO_SIN_CLIENTES);
      return;
    }
    const r = reconciliarCon(leerFilas(), e, leerModos());
    if (r.cambio) {
      urgente.current = true;
      setFilas(r.filas);
    }
    mostrarAviso(true, r.cambio ? AVISO_CORREGIDOS : AVISO_AL_DIA);
  }, [mostrarAviso, leerFilas, leerModos, setFilas]);

  // After a saved closing: the next count starts from nothing.
  const vaciar = useCallback(() => {
    setModos({});
    setFilas([]);
  }, [setFilas, setModos]);

  const agregar = useCallback((metodo) => aplicar((prev) => agregarFila(prev, metodo)), [aplicar]);
  const editar = useCallback((id, campo, valor) => aplicar((prev) => editarFila(prev, id, campo, valor)), [aplicar]);
  const quitar = useCallback((id) => {
    urgente.current = true;
    aplicar((prev) => quitarFila(prev, id));
  }, [aplicar]);

  const alternarModo = useCallback((metodo) => {
    const e = ultimo.current;
    const r = cambiarModo(leerFilas(), metodo, entradasDeMetodo(e?.clientes, metodo.id, kitArqueo), {
      kit: kitArqueo, tasa: e?.tasa ?? 1, autovalidados: e?.autoValidados,
    });
    editadoEn.current = Date.now();
    setModos((m) => ({ ...m, [metodo.id]: r.metodo.modoArqueo }));
    setFilas(r.filas);
  }, [leerFilas, setFilas, setModos]);

  const autollenar = useCallback((metodo) => {
    const e = ultimo.current;
    aplicar((prev) => autollenarMetodo(prev, metodo, {
      kit: kitArqueo, tasa: e?.tasa ?? 1, esperado: esperadoDe(e?.esperados, metodo.id, kitArqueo), autovalidados: e?.autoValidados,
    }));
  }, [aplicar]);

  return useMemo(() => ({
    filas, setFilas, leerFilas, modos, editadoEn, urgente, alCargar, alCambiarCifras, sincronizar,
    agregar, editar, quitar, alternarModo, autollenar, vaciar,
  }), [filas, setFilas, leerFilas, modos, alCargar, alCambiarCifras, sincronizar, agregar, editar, quitar, alternarModo, autollenar, vaciar]);
}
