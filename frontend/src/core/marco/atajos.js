// The main screen's function keys. F1 keeps its default (the tour handles
// it too); the others never reach the web view. While a modal layer is open
// (or `inerte` says so) they do nothing: the layer's own keys are its own.
import { useEffect, useRef } from 'react';
import { hayCapaModal } from './capas.js';

export const ATAJOS = { F1: 'guia', F2: 'descuento', F3: 'buscar', F6: 'cliente', F8: 'espera', F10: 'cobrar' };
const SIN_ACCION_NATIVA = new Set(['F2', 'F3', 'F6', 'F8', 'F10']);

export function useAtajosTeclado(acciones, inerte = false) {
  const actuales = useRef(acciones);
  actuales.current = acciones;
  const bloqueado = useRef(inerte);
  bloqueado.current = inerte;
  useEffect(() => {
    const alTeclear = (e) => {
      const accion = ATAJOS[e.key];
      if (!accion) return;
      if (SIN_ACCION_NATIVA.has(e.key)) e.preventDefault();
      if (bloqueado.current || hayCapaModal()) return;
      actuales.current[accion]?.();
    };
    window.addEventListener('keydown', alTeclear);
    return () => window.removeEventListener('keydown', alTeclear);
  }, []);
}
