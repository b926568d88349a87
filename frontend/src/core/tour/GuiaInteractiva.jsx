// The guided tour of the current area: a one-time invitation, then a card
// per step beside the control it explains, with a ring around that control.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Lightbulb, X } from 'lucide-react';
import { marcarTourVisto, moduloDe, tourVisto } from './modulos.js';
import {
  ALTO_TARJETA, anchoTarjeta, buscarObjetivo, cajaAnillo, cajaVisible, cajasDeControles, esquinaSinTapar, necesitaScroll, posicionTarjeta,
} from './objetivo.js';

const medidaVentana = () => ({ ancho: window.innerWidth, alto: window.innerHeight });

function useObjetivo(activo, paso) {
  const [medida, setMedida] = useState(() => ({ caja: null, ...medidaVentana() }));
  useLayoutEffect(() => {
    if (!activo || !paso) {
      setMedida((m) => (m.caja ? { ...m, caja: null } : m));
      return undefined;
    }
    const medir = (desplazar) => {
      const el = buscarObjetivo(paso.targetSelector);
      const caja = cajaVisible(el);
      // Only on arriving at a step: scrolling again from the scroll
      // listener would keep restarting the smooth scroll.
      if (caja && desplazar && necesitaScroll(caja, window.innerHeight)) {
        el.scrollIntoView?.({ behavior: 'smooth', block: 'nearest' });
      }
      setMedida({ caja, ...medidaVentana() });
    };
    medir(true);
    const alMover = () => medir(false);
    window.addEventListener('resize', alMover);
    window.addEventListener('scroll', alMover, true);
    return () => {
      window.removeEventListener('resize', alMover);
      window.removeEventListener('scroll', alMover, true);
    };
  }, [activo, paso]);
  return medida;
}

// Placed in the first corner that covers no control, and placed again
// whenever the window or the screen beneath changes (a button shows up, a
// list fills in). With no corner free it docks: null, a strip in the
// frame's own flow below the screen, so it covers nothing. Once docked it
// stays docked, or the screen would jump each time it measured again.
function useLugarInvitacion(ref) {
  const [lugar, setLugar] = useState({ bottom: 24, right: 24 });
  const anclada = useRef(false);
  const tamano = useRef(null);
  useLayoutEffect(() => {
    let cuadro = 0;
    const colocar = () => {
      const el = ref.current;
      if (!el || anclada.current) return;
      // The card's own size, kept from while it floats.
      if (el.offsetWidth) tamano.current = { ancho: el.offsetWidth, alto: el.offsetHeight };
      const tarjeta = tamano.current ?? { ancho: anchoTarjeta(window.innerWidth), alto: ALTO_TARJETA };
      const nuevo = esquinaSinTapar(cajasDeControles(el), medidaVentana(), tarjeta);
      if (!nuevo) {
        anclada.current = true;
        setLugar(null);
        return;
      }
      setLugar((previo) => (JSON.stringify(previo) === JSON.stringify(nuevo) ? previo : nuevo));
    };
    const pedir = () => {
      if (!cuadro && window.requestAnimationFrame) cuadro = window.requestAnimationFrame(() => { cuadro = 0; colocar(); });
    };
    colocar();
    pedir();
    const observador = typeof MutationObserver === 'function' ? new MutationObserver(pedir) : null;
    observador?.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['class', 'style', 'hidden', 'open'] });
    window.addEventListener('resize', pedir);
    window.addEventListener('scroll', pedir, true);
    window.addEventListener('animationend', pedir, true);
    return () => {
      observador?.disconnect();
      if (cuadro) window.cancelAnimationFrame?.(cuadro);
      window.removeEventListener('resize', pedir);
      window.removeEventListener('scroll', pedir, true);
      window.removeEventListener('animationend', pedir, true);
    };
  }, [ref]);
  return lugar;
}

function Invitacion({ modulo, onTerminar, onVer }) {
  const titulo = `¿Primera vez en ${modulo.name}?`;
  const ref = useRef(null);
  const lugar = useLugarInvitacion(ref);
  const insignia = <span className="inline-block shrink-0 rounded-md bg-indigo-500/15 px-2 py-0.5 text-xs font-bold tracking-wide text-indigo-400 uppercase">{modulo.badge}</span>;
  const cerrar = (
    <button type="button" title="Cerrar aviso (X)" aria-label="Cerrar aviso (X)" onClick={onTerminar} className="flex min-h-11 min-w-11 shrink-0 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto">
      <X size={16} />
    </button>
  );
  const botones = (
    <>
      <button type="button" onClick={onTerminar} className="btn-tactile shrink-0 rounded-xl border border-borde px-3 py-2 text-sm font-semibold hover:bg-elevado">Ya sé operar</button>
      <button type="button" onClick={onVer} className="btn-tactile shrink-0 rounded-xl bg-indigo-600 px-3 py-2 text-sm font-bold text-white hover:bg-indigo-500">Ver guía rápida</button>
    </>
  );
  if (!lugar) {
    return (
      <aside ref={ref} aria-label={titulo} data-anclada="" className="dialogo-entrada mx-3 mb-3 flex shrink-0 items-center gap-3 rounded-2xl border border-indigo-500/40 bg-panel px-4 py-2 text-texto shadow-lg lg:mx-4 lg:mb-4">
        {insignia}
        <h3 className="shrink-0 text-sm font-bold">{titulo}</h3>
        <p title={modulo.description} className="min-w-0 flex-1 truncate text-sm text-suave">{modulo.description}</p>
        {botones}
        {cerrar}
      </aside>
    );
  }
  return (
    <aside ref={ref} aria-label={titulo} style={lugar} className="dialogo-entrada fixed z-[var(--capa-guia)] w-80 max-w-[calc(100vw-2rem)] rounded-2xl border border-indigo-500/40 bg-panel p-5 text-texto shadow-2xl">
      <div className="flex items-start justify-between gap-3">
        <div>
          {insignia}
          <h3 className="mt-2 text-base font-bold">{titulo}</h3>
        </div>
        {cerrar}
      </div>
      <p className="mt-2 text-sm text-suave">{modulo.description}</p>
      <div className="mt-4 flex justify-end gap-2">{botones}</div>
    </aside>
  );
}

function TarjetaPaso({ modulo, indice, caja, ventana, onTerminar, onAnterior, onSiguiente }) {
  const pasos = modulo.steps;
  const paso = pasos[indice];
  const ultimo = indice === pasos.length - 1;
  // Placed by its real height once drawn: a long tip makes it taller.
  const ref = useRef(null);
  const [altoMedido, setAltoMedido] = useState(ALTO_TARJETA);
  useLayoutEffect(() => {
    const h = ref.current?.offsetHeight;
    if (h && h !== altoMedido) setAltoMedido(h);
  });
  const ancho = anchoTarjeta(ventana.ancho);
  const estilo = { ...posicionTarjeta(caja, ventana, { ancho, alto: altoMedido }), width: ancho };
  return (
    <div ref={ref} role="dialog" aria-label="Guía interactiva" style={estilo} className="fixed z-[var(--capa-guia)] rounded-2xl border border-indigo-500/40 bg-panel p-5 text-texto shadow-2xl">
      <div className="flex items-center justify-between gap-3">
        {/* No break inside the count, nor between it and the name. */}
        <p className="min-w-0 text-xs font-bold tracking-wide text-indigo-400 uppercase">
          {`${modulo.name}\u00a0•\u00a0${indice + 1}\u00a0de\u00a0${pasos.length}`}
        </p>
        <button type="button" title="Cerrar guía (Esc o X)" aria-label="Cerrar guía (Esc o X)" onClick={onTerminar} className="flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto">
          <X size={16} />
        </button>
      </div>
      <h3 className="mt-2 text-base font-bold">{paso.title}</h3>
      <p className="mt-1 text-sm text-suave">{paso.instruction}</p>
      {paso.tip && (
        <div className="mt-3 flex gap-2 rounded-xl border border-amber-500/30 bg-amber-500/10 p-3 text-sm">
          <Lightbulb size={16} className="mt-0.5 shrink-0 text-amber-400" aria-hidden="true" />
          <p>{paso.tip}</p>
        </div>
      )}
      <div role="progressbar" aria-label="Progreso de la guía" aria-valuemin={1} aria-valuemax={pasos.length} aria-valuenow={indice + 1} className="mt-4 h-1.5 overflow-hidden rounded-full bg-pozo">
        <div className="h-full rounded-full bg-indigo-500 transition-all" style={{ width: `${((indice + 1) / pasos.length) * 100}%` }} />
      </div>
      <div className="mt-4 flex items-center gap-2">
        <button type="button" onClick={onTerminar} className="min-h-11 rounded-lg px-2 py-1.5 text-sm text-suave hover:text-texto">Saltar</button>
        <span className="flex-1" />
        {indice > 0 && (
          <button type="button" onClick={onAnterior} className="btn-tactile rounded-xl border border-borde px-3 py-2 text-sm font-semibold hover:bg-elevado">Anterior</button>
        )}
        <button type="button" onClick={ultimo ? onTerminar : onSiguiente} className="btn-tactile rounded-xl bg-indigo-600 px-3 py-2 text-sm font-bold text-white hover:bg-indigo-500">
          {ultimo ? 'Entendido' : 'Siguiente'}
        </button>
      </div>
    </div>
  );
}

// `modulos`: the tour modules of every subsystem; `modulo`: the current area.
// `enEspera`: a modal layer is open; the invitation and the tour keep their
// place and show again once it closes, so they never cover it.
// `sinInvitacion`: a window is open that the tour may explain but the
// invitation must not cover; F1 still starts the tour.
export default function GuiaInteractiva({ abierto, onCerrar, modulos, modulo, enEspera = false, sinInvitacion = false }) {
  const mod = moduloDe(modulos, modulo);
  const [activo, setActivo] = useState(false);
  const [indice, setIndice] = useState(0);
  const [invitacion, setInvitacion] = useState(false);
  const cerrar = useRef(onCerrar);
  cerrar.current = onCerrar;
  const esperando = useRef(enEspera);
  esperando.current = enEspera;

  useEffect(() => {
    if (abierto) {
      setActivo(true);
      setIndice(0);
      setInvitacion(false);
      return;
    }
    const mostrar = !tourVisto(mod.id);
    setInvitacion(mostrar);
    if (mostrar) setIndice(0);
  }, [abierto, mod.id]);

  const terminar = useCallback(() => {
    marcarTourVisto(mod.id);
    setInvitacion(false);
    setActivo(false);
    cerrar.current?.();
  }, [mod.id]);

  const empezar = useCallback(() => {
    setIndice(0);
    setInvitacion(false);
    setActivo(true);
  }, []);

  useEffect(() => {
    const alTeclear = (e) => {
      if (e.key === 'F1') {
        e.preventDefault();
        if (!esperando.current) empezar();
      } else if (e.key === 'Escape' && activo && !esperando.current) {
        terminar();
      }
    };
    window.addEventListener('keydown', alTeclear);
    return () => window.removeEventListener('keydown', alTeclear);
  }, [activo, empezar, terminar]);

  const indiceValido = Math.min(indice, mod.steps.length - 1);
  const { caja, ancho, alto } = useObjetivo(activo, activo ? mod.steps[indiceValido] : null);

  if (enEspera) return null;
  if (!activo) {
    return invitacion && !sinInvitacion ? <Invitacion modulo={mod} onTerminar={terminar} onVer={empezar} /> : null;
  }
  return (
    <>
      {caja && (
        <div data-testid="anillo-guia" aria-hidden="true" style={cajaAnillo(caja)} className="pointer-events-none fixed z-[var(--capa-guia)] rounded-xl border-2 border-indigo-400 shadow-[0_0_0_4px_rgba(99,102,241,0.35)] transition-all" />
      )}
      <TarjetaPaso
        modulo={mod}
        indice={indiceValido}
        caja={caja}
        ventana={{ ancho, alto }}
        onTerminar={terminar}
        onAnterior={() => setIndice((i) => Math.max(0, i - 1))}
        onSiguiente={() => setIndice((i) => Math.min(mod.steps.length - 1, i + 1))}
      />
    </>
  );
}
