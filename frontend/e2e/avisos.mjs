// Every notice a page shows, noted as it comes: a short one (a "loading"
// notice its answer replaces, a status before a reload) may be gone before a
// look at the page would find it.
import { esperar } from './espera.mjs';

const registros = new WeakMap();

function observar(selector) {
  const vistos = new WeakMap();
  const anotar = () => {
    for (const e of document.querySelectorAll(selector)) {
      if (vistos.get(e) === e.textContent) continue;
      vistos.set(e, e.textContent);
      window.anotarAviso(e.textContent);
    }
  };
  new MutationObserver(anotar).observe(document, { subtree: true, childList: true, characterData: true });
  anotar();
}

// The page's record, started on its first call and kept across reloads.
export async function avisosDe(pagina, selector = '[aria-live] p, [role="status"]') {
  let r = registros.get(pagina);
  if (r) return r;
  r = { textos: [] };
  registros.set(pagina, r);
  await pagina.exposeBinding('anotarAviso', (_, texto) => { r.textos.push(texto); });
  await pagina.addInitScript(observar, selector);
  await pagina.evaluate(observar, selector);
  return r;
}

// Waits until every text of `textos` was shown, in that order, after the
// record's `desde`-th notice.
export function esperarAvisos(registro, textos, desde = 0, limiteMs = 20000) {
  return esperar(() => {
    let i = desde;
    for (const t of textos) {
      while (i < registro.textos.length && !registro.textos[i].includes(t)) i++;
      if (i++ >= registro.textos.length) return false;
    }
    return true;
  }, `los avisos ${JSON.stringify(textos)} tras ${JSON.stringify(registro.textos.slice(desde))}`, limiteMs);
}
