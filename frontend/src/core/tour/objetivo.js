// Finding a step's element on screen and placing the ring and the card
// around it.

export const MARGEN_SCROLL = 60;
const ANILLO = 4;
const BORDE_MIN_ANILLO = 2;
const ESPACIO_CARD = 190;
const SEPARACION = 12;
const BORDE_CARD = 16;
const ANCHO_CARD = 320;
const RESERVA_IZQUIERDA = 336;
const ALTO_RESERVADO = 210;
const ESQUINA = 24;

// Selectors are tried in order; one the browser rejects (such as the
// `:has-text(` of other tools) is skipped. Only an element that takes part
// in layout counts.
export function buscarObjetivo(selectores, doc = document) {
  for (const s of String(selectores ?? '').split(',').map((x) => x.trim()).filter(Boolean)) {
    let el = null;
    try {
      el = doc.querySelector(s);
    } catch {
      continue;
    }
    if (el && el.offsetParent != null) return el;
  }
  return null;
}

export function cajaVisible(el) {
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return r.width > 0 && r.height > 0 ? r : null;
}

export function cajaAnillo(r) {
  const top = Math.max(BORDE_MIN_ANILLO, r.top - ANILLO);
  const left = Math.max(BORDE_MIN_ANILLO, r.left - ANILLO);
  return { top, left, width: r.right + ANILLO - left, height: r.bottom + ANILLO - top };
}

export function anchoTarjeta(anchoVentana) {
  return Math.min(ANCHO_CARD, anchoVentana - 32);
}

// Below the target when there is room, else above it, else the corner.
export function posicionTarjeta(r, { ancho, alto }) {
  if (r) {
    const left = Math.max(BORDE_CARD, Math.min(r.left, ancho - RESERVA_IZQUIERDA));
    if (alto - r.bottom > ESPACIO_CARD) {
      return { top: Math.min(r.bottom + SEPARACION, alto - ALTO_RESERVADO), left };
    }
    if (r.top > ESPACIO_CARD) {
      return { bottom: Math.max(alto - r.top + SEPARACION, BORDE_CARD), left };
    }
  }
  return { bottom: ESQUINA, right: ESQUINA };
}

export function necesitaScroll(r, alto) {
  return r.top < MARGEN_SCROLL || r.bottom > alto - MARGEN_SCROLL;
}
