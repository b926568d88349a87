// What a finger and an eye meet on a screen, measured in the page.

// Run in the page: the part of an element in sight, its box cut by the
// window and by every ancestor that clips (a list scrolled past it hides it
// there); null when none is.
function aLaVista(el) {
  const r = el.getBoundingClientRect();
  let v = { left: Math.max(r.left, 0), top: Math.max(r.top, 0), right: Math.min(r.right, innerWidth), bottom: Math.min(r.bottom, innerHeight) };
  for (let p = el.parentElement; p; p = p.parentElement) {
    const e = getComputedStyle(p);
    if (e.overflowX === 'visible' && e.overflowY === 'visible') continue;
    const c = p.getBoundingClientRect();
    v = { left: Math.max(v.left, c.left), top: Math.max(v.top, c.top), right: Math.min(v.right, c.right), bottom: Math.min(v.bottom, c.bottom) };
  }
  return v.right > v.left && v.bottom > v.top ? v : null;
}

// What floats over the page (toasts, the main notice, the tour's card and
// invitation, the offline line) against what a finger can press and what a
// screen marks as its figures: those a floating piece covers, and the open
// dialogs whose top edge the offline line lies across.
export function tapadosPorAvisos(pagina) {
  return pagina.evaluate((fuenteALaVista) => {
    const FLOTANTES = '[data-testid="lista-toasts"] > *, [data-tono], [role="dialog"][aria-label="Guía interactiva"], aside[aria-label^="¿Primera vez"]';
    const flotantes = [...document.querySelectorAll(FLOTANTES)];
    const linea = [...document.querySelectorAll('p[role="status"]')].find((p) => /terminal/.test(p.textContent) && p.querySelector('svg'));
    const dentro = (n) => flotantes.some((f) => f.contains(n)) || linea?.contains(n);
    const cruza = (a, b) => Math.min(a.right, b.right) > Math.max(a.left, b.left) && Math.min(a.bottom, b.bottom) > Math.max(a.top, b.top);
    const nombre = (el) => el.getAttribute('aria-label') || el.title || el.placeholder || el.textContent.trim().slice(0, 30) || el.tagName;
    const aLaVista = new Function(`return (${fuenteALaVista})`)();
    // And the figures a screen marks as its work (`data-no-cubrir`).
    const controles = [...document.querySelectorAll('button, input, select, textarea, a[href], [role="button"], [role="tab"], [data-no-cubrir]')].flatMap((el) => {
      if (dentro(el)) return [];
      const v = aLaVista(el);
      if (!v) return [];
      const x = Math.min((v.left + v.right) / 2, innerWidth - 1);
      const y = Math.min((v.top + v.bottom) / 2, innerHeight - 1);
      const encima = document.elementsFromPoint(x, y).find((n) => !dentro(n));
      return encima && (el.contains(encima) || encima.contains(el)) ? [{ el, v }] : [];
    });
    const tapados = [];
    for (const f of flotantes) {
      const rf = f.getBoundingClientRect();
      for (const { el, v } of controles) if (cruza(rf, v)) tapados.push(`${nombre(el)} bajo «${f.textContent.trim().slice(0, 40)}»`);
    }
    const dialogos = linea ? [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')]
      .filter((d) => {
        const r = d.getBoundingClientRect();
        return !dentro(d) && cruza(linea.getBoundingClientRect(), { left: r.left, right: r.right, top: r.top - 1, bottom: r.top + 1 });
      })
      .map((d) => d.getAttribute('aria-label') || document.getElementById(d.getAttribute('aria-labelledby'))?.textContent || 'diálogo') : [];
    return { flotantes: flotantes.length + (linea ? 1 : 0), tapados, lineaSobre: dialogos };
  }, String(aLaVista));
}

// A screen as a finger and an eye meet it, measured in the page: every
// pressable control in sight (buttons, fields, selects, links, and the label
// of a checkbox or radio in its box's stead) under `selector`, those smaller
// than 44 × 44 px, those whose middle shows something else (another element
// or a floating piece over it), and every money amount written otherwise
// than the counter writes it.
export function revisarPantalla(pagina, selector = 'body') {
  return pagina.evaluate(([sel, fuenteALaVista]) => {
    const raices = [...document.querySelectorAll(sel)];
    const nombre = (el) => (el.getAttribute('aria-label') || el.title || el.placeholder || el.textContent.trim().replace(/\s+/g, ' ').slice(0, 40)
      || el.tagName).trim();
    const describir = (n) => {
      const e = n.nodeType === 1 ? n : n.parentElement;
      return `${e.tagName.toLowerCase()}${e.getAttribute('role') ? `[${e.getAttribute('role')}]` : ''} «${nombre(e)}»`;
    };
    const aLaVista = new Function(`return (${fuenteALaVista})`)();
    // Only what a finger can reach whole: in the window and not scrolled away.
    const dentroDeVista = (el) => {
      const r = el.getBoundingClientRect();
      const v = aLaVista(el);
      return v && v.left <= r.left + 1 && v.top <= r.top + 1 && v.right >= r.right - 1 && v.bottom >= r.bottom - 1;
    };
    const etiquetaDe = (caja) => caja.closest('label') ?? (caja.id ? document.querySelector(`label[for="${CSS.escape(caja.id)}"]`) : null);
    const candidatos = new Set();
    for (const raiz of raices) {
      for (const el of raiz.querySelectorAll('button, input, select, textarea, a[href], [role="button"], [role="tab"]')) {
        // A disabled one (a disabled fieldset's included) takes no press.
        if (el.matches(':disabled') || el.type === 'hidden' || getComputedStyle(el).visibility === 'hidden') continue;
        if (el.type === 'checkbox' || el.type === 'radio') {
          const etiqueta = etiquetaDe(el);
          if (etiqueta) { candidatos.add(etiqueta); continue; }
        }
        candidatos.add(el);
      }
    }
    const controles = [...candidatos].filter(dentroDeVista);
    const medida = (el) => { const r = el.getBoundingClientRect(); return `${Math.round(r.width)}×${Math.round(r.height)}`; };
    const pequenos = controles.filter((el) => {
      const r = el.getBoundingClientRect();
      return r.width < 43.5 || r.height < 43.5;
    }).map((el) => `${describir(el)} ${medida(el)}`);
    const tapados = controles.flatMap((el) => {
      const r = el.getBoundingClientRect();
      const encima = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      if (!encima || el.contains(encima) || (el.tagName === 'LABEL' && el.control?.contains(encima))) return [];
      return [`${describir(el)} bajo ${describir(encima)}`];
    });

    // Amounts: a figure with a money mark before or after it; a rate
    // ("52,35 Bs/$") is no amount. The figure's form is the page's one
    // formatter's (core/texto/bolivares.js: es-VE, two decimals, "1.088,88");
    // its marks stand as the counter's and the screens' texts put them:
    // "$", "Bs " or "Bs. " before it, " USD" or " Bs" after it, never "$" after.
    const partes = new Intl.NumberFormat('es-VE', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).formatToParts(1088.88);
    const signo = (tipo) => partes.find((p) => p.type === tipo).value.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const cifra = `\\d{1,3}(?:${signo('group')}\\d{3})*${signo('decimal')}\\d{2}`;
    const bien = new RegExp(`^[-+]?(?:\\$|Bs\\.? )?[-+]?${cifra}(?: USD| Bs)?$`);
    const monto = /(?:[-+]?(?:\$|Bs\.?)\s?)?[-+]?\d[\d.,]*(?:\s?(?:\$|USD|Bs\.?)(?![/\w]))?/g;
    const marcado = /^[-+]?(?:\$|Bs)|(?:\$|USD|Bs\.?)$/;
    // React writes "$" and the figure as two text nodes: the runs of
    // neighbouring text nodes are read whole.
    const montos = [];
    // A figure with no mark counts when it has two decimals after a point
    // ("1088.88" in a column headed "Total USD").
    const suelto = /^[-+]?\d+\.\d{2}$/;
    const leer = (texto, padre) => {
      for (const [m] of texto.replace(/\u00a0/g, ' ').matchAll(monto)) {
        const t = m.trim();
        if (marcado.test(t) ? !bien.test(t) : suelto.test(t)) montos.push(`«${t}» en ${describir(padre)}`);
      }
    };
    for (const raiz of raices) {
      for (const el of [raiz, ...raiz.querySelectorAll('*')]) {
        if (el.closest('option, script, style') || el.getClientRects().length === 0) continue;
        let tramo = '';
        for (const n of [...el.childNodes, null]) {
          if (n?.nodeType === Node.TEXT_NODE) { tramo += n.data; continue; }
          if (tramo) leer(tramo, el);
          tramo = '';
        }
      }
    }
    return { cuantos: controles.length, pequenos, tapados, montos };
  }, [selector, String(aLaVista)]);
}

