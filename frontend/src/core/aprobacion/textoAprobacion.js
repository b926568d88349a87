// The approval text a manager's PIN produces: the PIN as typed, or the PIN,
// ":::" and the reason, which the void operations split again.
import { recortar } from '../texto/texto.js';

export const SEPARADOR_MOTIVO = ':::';

export function pideMotivo(descripcion, requiereMotivo = false) {
  const d = String(descripcion ?? '').toLowerCase();
  return Boolean(requiereMotivo) || d.includes('anular') || d.includes('reembolsar');
}

export function textoAprobacion(pin, motivo = '') {
  const m = recortar(motivo);
  return m ? `${pin}${SEPARADOR_MOTIVO}${m}` : pin;
}
