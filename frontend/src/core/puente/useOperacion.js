// One back-end operation behind a button: `pendiente` while a call runs (the
// button is disabled meanwhile, and a second call is refused), `error` of the
// last call. `ejecutar` never throws: it resolves with {ok, valor} or
// {ok: false, error}, or OCUPADA while a call runs.
import { useCallback, useState } from 'react';
import { useEnExclusiva } from '../comun/useEnExclusiva.js';
import { usePuenteApp } from './usePuenteApp.js';
import { llamar } from './puente.js';

export function useOperacion(nombre) {
  const puente = usePuenteApp();
  const { ocupado, enExclusiva } = useEnExclusiva();
  const [error, setError] = useState(null);

  const ejecutar = useCallback((...args) => enExclusiva(async () => {
    setError(null);
    // A wrapped operation keeps its missing-operation default.
    const fn = typeof puente[nombre] === 'function' ? puente[nombre] : (...a) => llamar(nombre, ...a);
    try {
      return { ok: true, valor: await fn(...args) };
    } catch (e) {
      setError(e);
      return { ok: false, error: e };
    }
  }), [puente, nombre, enExclusiva]);

  return { ejecutar, pendiente: ocupado, error };
}
