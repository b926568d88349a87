// Page-wide guards: this is a till, not a browser. Nothing is dropped onto it,
// images are not dragged or copied, and only text fields get a context menu.

const SELECTOR_IMAGEN = 'img, svg, picture';

const dentroDe = (el, selector) => el instanceof Element && el.closest(selector) != null;

function esCampoEditable(el) {
  if (!(el instanceof Element)) return false;
  return el.closest('input, textarea, [contenteditable=""], [contenteditable="true"]') != null;
}

export function instalarGuardas(win = window) {
  const doc = win.document;
  const bloquear = (e) => {
    e.preventDefault();
    e.stopPropagation();
    if (e.type === 'dragover' && e.dataTransfer) e.dataTransfer.dropEffect = 'none';
  };
  for (const tipo of ['dragenter', 'dragover', 'drop']) win.addEventListener(tipo, bloquear);

  doc.addEventListener('dragstart', (e) => {
    if (dentroDe(e.target, SELECTOR_IMAGEN)) e.preventDefault();
  });
  doc.addEventListener('copy', (e) => {
    if (dentroDe(e.target, 'img, picture')) e.preventDefault();
  });
  doc.addEventListener('contextmenu', (e) => {
    if (!esCampoEditable(e.target)) e.preventDefault();
  });
}

// The browser's alert becomes the page's own alert dialog.
export function reemplazarAlerta(avisoSistema, win = window) {
  win.alert = (texto) => { avisoSistema(texto == null ? '' : String(texto), 'Aviso del Sistema', 'aviso'); };
}
