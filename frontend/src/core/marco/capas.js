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

// Follows the document, so layers mounted outside the caller count too.
export function useCapaModalAbierta(sinAdministracion = false) {
  const [abierta, setAbierta] = useState(() => hayCapaModal(document, sinAdministracion));
  useEffect(() => {
    const revisar = () => setAbierta(hayCapaModal(document, sinAdministracion));
    revisar();
    const observador = new MutationObserver(revisar);
    observador.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-capa-modal'] });
    return () => observador.disconnect();
  }, [sinAdministracion]);
  return abierta;
}
