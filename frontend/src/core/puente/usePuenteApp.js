// The wrapped back-end operations: each calls the bridge when the back end
// offers it, and otherwise does what its table entry says. The table is the
// union of every subsystem's, handed in by the page's root.
import { createContext, createElement, useContext, useMemo } from 'react';
import { puenteDe } from './puente.js';
import LineaConexion from './LineaConexion.jsx';

// An operation the back end must never be asked for, whatever it offers.
const SIEMPRE_FALTA = new Set(['VincularTerminal']);

function conDefectos(args, defectos) {
  if (!defectos) return args;
  const r = [...args];
  defectos.forEach((d, i) => { if (r[i] === undefined) r[i] = d; });
  return r;
}

// `operaciones`: operation → [behaviour when missing, argument defaults by position].
export function crearPuente(operaciones, win = globalThis.window) {
  const bridge = puenteDe(win);
  const puente = {};
  for (const [op, [siFalta, defectos]] of Object.entries(operaciones)) {
    puente[op] = (...args) => {
      if (SIEMPRE_FALTA.has(op)) return siFalta();
      // A back end that does not answer is a failure, never the default of
      // one that lacks the operation.
      if (!bridge.ofrece(op) && !bridge.sinConexion()) return siFalta();
      return bridge.llamar(op, ...conDefectos(args, defectos));
    };
  }
  Object.defineProperty(puente, 'isAvailable', { get: () => bridge.conectado(), enumerable: true });
  return puente;
}

const PuenteContexto = createContext(null);

export function ProveedorPuente({ operaciones, children }) {
  const puente = useMemo(() => crearPuente(operaciones), [operaciones]);
  return createElement(PuenteContexto.Provider, { value: puente }, children, createElement(LineaConexion));
}

export function usePuenteApp() {
  const puente = useContext(PuenteContexto);
  if (!puente) throw new Error('usePuenteApp necesita un ProveedorPuente por encima');
  return puente;
}
