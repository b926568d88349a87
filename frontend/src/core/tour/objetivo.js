// Finding a step's element on screen and placing the ring and the card
// around it.

export const MARGEN_SCROLL = 60;
const ANILLO = 4;
const BORDE_MIN_ANILLO = 2;
const SEPARACION = 12;
const BORDE_CARD = 16;
const ANCHO_CARD = 320;
// The card's height before it is measured.
export const ALTO_TARJETA = 210;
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

const entre = (v, min, max) => Math.max(min, Math.min(v, max));

// Beside the target, never over it: below, else above, else to its right,
// else to its left, wherever the whole card fits in the window; along the
// other axis it follows the target within the window. A target with no side
// of room sends the card to a corner clear of it; no target, bottom right.
export function posicionTarjeta(r, { ancho, alto }, tarjeta = { ancho: anchoTarjeta(ancho), alto: ALTO_TARJETA }) {
  if (r) {
    const maxLeft = ancho - BORDE_CARD - tarjeta.ancho;
    const maxTop = alto - BORDE_CARD - tarjeta.alto;
    const left = entre(r.left, BORDE_CARD, maxLeft);
    const top = entre(r.top, BORDE_CARD, maxTop);
    const lados = [
      [alto - r.bottom - SEPARACION >= tarjeta.alto + BORDE_CARD, { top: r.bottom + SEPARACION, left }],
      [r.top - SEPARACION >= tarjeta.alto + BORDE_CARD, { top: r.top - SEPARACION - tarjeta.alto, left }],
      [ancho - r.right - SEPARACION >= tarjeta.ancho + BORDE_CARD, { top, left: r.right + SEPARACION }],
      [r.left - SEPARACION >= tarjeta.ancho + BORDE_CARD, { top, left: r.left - SEPARACION - tarjeta.ancho }],
    ];
    const lado = lados.find(([cabe]) => cabe);
    if (lado) return lado[1];
    // No side has room: the first corner clear of the target.
    return esquinaLibre([{ r, peso: 1 }], { ancho, alto }, tarjeta);
  }
  return { bottom: ESQUINA, right: ESQUINA };
}

export function necesitaScroll(r, alto) {
  return r.top < MARGEN_SCROLL || r.bottom > alto - MARGEN_SCROLL;
}

// What the invitation must not cover: every control, and above all the
// figures and buttons a screen marks as its work (`data-no-cubrir`).
const CONTROLES = 'button, select, input, textarea, a[href], [role="button"], [data-no-cubrir]';
const PESO_PRINCIPAL = 1000;

const solape = (a, b) => Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left))
  * Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));

// The controls on screen outside `propio`, each with its weight.
export function cajasDeControles(propio, doc = document) {
  const cajas = [];
  for (const el of doc.querySelectorAll(CONTROLES)) {
    if (propio?.contains(el)) continue;
    const r = cajaVisible(el);
    if (r) cajas.push({ r, peso: el.closest('[data-no-cubrir]') ? PESO_PRINCIPAL : 1 });
  }
  return cajas;
}

// Each window corner, in order (bottom right, bottom left, top right, top
// left), with the weighted area of `cajas` a card there would cover.
function costesEsquinas(cajas, { ancho, alto }, tarjeta) {
  const derecha = ancho - ESQUINA - tarjeta.ancho;
  const abajo = alto - ESQUINA - tarjeta.alto;
  return [
    [derecha, abajo, { bottom: ESQUINA, right: ESQUINA }],
    [ESQUINA, abajo, { bottom: ESQUINA, left: ESQUINA }],
    [derecha, ESQUINA, { top: ESQUINA, right: ESQUINA }],
    [ESQUINA, ESQUINA, { top: ESQUINA, left: ESQUINA }],
  ].map(([left, top, estilo]) => {
    const caja = { left, top, right: left + tarjeta.ancho, bottom: top + tarjeta.alto };
    return { coste: cajas.reduce((s, c) => s + c.peso * solape(caja, c.r), 0), estilo };
  });
}

// The window corner where a card covers the least of `cajas`, the first in
// order among equals.
export function esquinaLibre(cajas, ventana, tarjeta) {
  return costesEsquinas(cajas, ventana, tarjeta).reduce((mejor, e) => (e.coste < mejor.coste ? e : mejor)).estilo;
}

// The first corner where a card covers none of `cajas`; null when every
// corner covers one.
export function esquinaSinTapar(cajas, ventana, tarjeta) {
  return costesEsquinas(cajas, ventana, tarjeta).find((e) => e.coste === 0)?.estilo ?? null;
}
