// Placeholder until the manager PIN dialog is built. Without a PIN check
// nothing may pass, so the request is never fulfilled (as a cancel would be).
import { avisoSistema } from '../dialogos/confirmar.js';

export function solicitarAprobacionGerente() {
  avisoSistema('La autorización con PIN de gerente estará disponible próximamente.', 'Autorización requerida', 'aviso');
  return new Promise(() => {});
}
