// Corner messages. A "loading" toast stays until it is updated or dismissed.
import { useCallback, useEffect, useRef, useState } from 'react';

export const DURACION_TOAST_MS = 3500;

const nuevoId = () => Math.random().toString(36).slice(2, 11);

export function useToasts() {
  const [toasts, setToasts] = useState([]);
  const timers = useRef(new Map());

  const pararTimer = useCallback((id) => {
    clearTimeout(timers.current.get(id));
    timers.current.delete(id);
  }, []);

  const programar = useCallback((id, type, durationMs) => {
    pararTimer(id);
    if (!(durationMs > 0) || type === 'loading') return;
    timers.current.set(id, setTimeout(() => {
      timers.current.delete(id);
      setToasts((lista) => lista.filter((t) => t.id !== id));
    }, durationMs));
  }, [pararTimer]);

  const showToast = useCallback((message, type = 'info', durationMs = DURACION_TOAST_MS) => {
    const id = nuevoId();
    setToasts((lista) => [...lista, { id, message, type, durationMs }]);
    programar(id, type, durationMs);
    return id;
  }, [programar]);

  const updateToast = useCallback((id, message, type, durationMs = DURACION_TOAST_MS) => {
    setToasts((lista) => lista.map((t) => (t.id === id ? { ...t, message, type, durationMs } : t)));
    programar(id, type, durationMs);
  }, [programar]);

  const dismiss = useCallback((id) => {
    pararTimer(id);
    setToasts((lista) => lista.filter((t) => t.id !== id));
  }, [pararTimer]);

  useEffect(() => {
    const mapa = timers.current;
    return () => { mapa.forEach(clearTimeout); mapa.clear(); };
  }, []);

  return { toasts, showToast, updateToast, dismiss };
}
