// The guided tour's modules come from the subsystems (their index.js):
// {id, name, badge, description, steps, porDefecto?}. A view without a
// module of its own shows the one marked `porDefecto`.

export function moduloDe(modulos, id) {
  return modulos.find((m) => m.id === id) ?? modulos.find((m) => m.porDefecto) ?? modulos[0];
}

const CLAVE_VISTO = 'tarvo_pos_tour_seen_';

export function tourVisto(id) {
  try {
    return localStorage.getItem(CLAVE_VISTO + id) != null;
  } catch {
    return false;
  }
}

export function marcarTourVisto(id) {
  try {
    localStorage.setItem(CLAVE_VISTO + id, 'true');
  } catch { /* storage off: the invitation comes back next time */ }
}
