// What floats over the page (toasts, the main notice, the tour's card and
// invitation, the offline line) against what a finger can press: the
// controls a floating piece covers, and the open dialogs whose top edge the
// offline line lies across.
export function tapadosPorAvisos(pagina) {
  return pagina.evaluate(() => {
    const FLOTANTES = '[data-testid="lista-toasts"] > *, [data-tono], [role="dialog"][aria-label="Guía interactiva"], aside[aria-label^="¿Primera vez"]';
    const flotantes = [...document.querySelectorAll(FLOTANTES)];
    const linea = [...document.querySelectorAll('p[role="status"]')].find((p) => /terminal/.test(p.textContent) && p.querySelector('svg'));
    const dentro = (n) => flotantes.some((f) => f.contains(n)) || linea?.contains(n);
    const cruza = (a, b) => Math.min(a.right, b.right) > Math.max(a.left, b.left) && Math.min(a.bottom, b.bottom) > Math.max(a.top, b.top);
    const nombre = (el) => el.getAttribute('aria-label') || el.title || el.placeholder || el.textContent.trim().slice(0, 30) || el.tagName;
    const controles = [...document.querySelectorAll('button, input, select, textarea, a[href], [role="button"], [role="tab"]')].filter((el) => {
      if (dentro(el)) return false;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0 || r.bottom <= 0 || r.top >= innerHeight || r.right <= 0 || r.left >= innerWidth) return false;
      const x = Math.min(Math.max(r.left + r.width / 2, 0), innerWidth - 1);
      const y = Math.min(Math.max(r.top + r.height / 2, 0), innerHeight - 1);
      const encima = document.elementsFromPoint(x, y).find((n) => !dentro(n));
      return encima && (el.contains(encima) || encima.contains(el));
    });
    const tapados = [];
    for (const f of flotantes) {
      const rf = f.getBoundingClientRect();
      for (const c of controles) if (cruza(rf, c.getBoundingClientRect())) tapados.push(`${nombre(c)} bajo «${f.textContent.trim().slice(0, 40)}»`);
    }
    const dialogos = linea ? [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')]
      .filter((d) => {
        const r = d.getBoundingClientRect();
        return !dentro(d) && cruza(linea.getBoundingClientRect(), { left: r.left, right: r.right, top: r.top - 1, bottom: r.top + 1 });
      })
      .map((d) => d.getAttribute('aria-label') || document.getElementById(d.getAttribute('aria-labelledby'))?.textContent || 'diálogo') : [];
    return { flotantes: flotantes.length + (linea ? 1 : 0), tapados, lineaSobre: dialogos };
  });
}
