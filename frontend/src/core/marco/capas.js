// The open modal layers. Each dialog, the administration window, the PIN
// approval, the system alert and the side menu mark their root with
// `data-capa-modal`; the frame's shortcuts and the tour wait while one is open.
import { useEffect, useState } from 'react';

export const MARCA_CAPA = { 'data-capa-modal': '' };
// The administration window's tabs have tour modules of their own, so the
// tour may ask to leave it out.
export const MARCA_ADMINISTRACION = { 'data-capa-modal': 'administracion' };

export function hayCapaModal(doc = document, sinAdministracion = false) {
  const selector = sinAdministracion ? '[data-capa-modal]:not([data-capa-modal="administracion"])' : '[data-capa-modal]';
  return doc.querySelector(selector) != null;
}

const conCapa = (nodo) => nodo.nodeType === 1 && (nodo.hasAttribute('data-capa-modal') || nodo.querySelector('[data-capa-modal]') != null);

// Whether a batch of the document's changes can open or close a layer: only
// a marked element inserted or removed (or its mark changed) can. A key typed
// in a screen of thousands of controls must not search the whole document.
export function tocaCapas(registros) {
  for (const r of registros) {
    if (r.type === 'attributes') return true;
    for (const n of r.addedNodes) if (conCapa(n)) return true;
    for (const n of r.removedNodes) if (conCapa(n)) return true;
  }
  return false;
}

// Follows the document, so layers mounted outside the caller count too.
export function useCapaModalAbierta(sinAdministracion = false) {
  const [abierta, setAbierta] = useState(() => hayCapaModal(document, sinAdministracion));
  useEffect(() => {
    const revisar = () => setAbierta(hayCapaModal(document, sinAdministracion));
    revisar();
    const observador = new MutationObserver((registros) => { if (tocaCapas(registros)) revisar(); });
    observador.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-capa-modal'] });
    return () => observador.disconnect();
  }, [sinAdministracion]);
  return abierta;
}
