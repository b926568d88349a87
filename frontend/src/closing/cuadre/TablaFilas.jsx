// The rows of an open card: the counting mode, one line per row as typed,
// and the button that adds one. Every control is a finger wide.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { ChevronDown, Plus, Trash2 } from 'lucide-react';
import { cuentaPorLote } from './metodosArqueo.js';
import { dinero } from './figuras.js';
import { BANCO_BIOPAGO, BANCO_TERMINAL, bajo, campoVacio, numeroMonto, texto } from './filas.js';

const CAMPO = 'h-11 w-full min-w-0 rounded-lg border border-borde bg-fondo px-2 text-sm';
const BOTON = 'inline-flex h-11 items-center gap-1.5 rounded-lg border border-borde px-3 text-sm font-semibold';
export const PISTA_BLOQUEADA = 'Moneda definida históricamente para este método';
// Rows are grids of fixed columns rather than table rows, in blocks that
// are neither laid out nor painted off screen and repainted only when one of
// their rows changes: a card may hold thousands, and a key typed in one row
// must not touch the rest.
const COLUMNAS = 'grid grid-cols-[2rem_26%_1fr_1fr_1fr_2.75rem] gap-x-2';
const POR_BLOQUE = 8;
const MAS = <Plus size={16} aria-hidden="true" />;
const PAPELERA = <Trash2 size={18} aria-hidden="true" />;
const FUERA_DE_VISTA = { contentVisibility: 'auto', containIntrinsicSize: `auto ${POR_BLOQUE * 3.25}rem` };
const FLECHA = <ChevronDown size={14} aria-hidden="true" className="ml-auto shrink-0" />;
// Every field costs the browser something after each key (its form cache,
// layout, paint), so a long card draws fields only in the blocks near the
// screen (one screen above and below) and in the one being used; the others
// show the same values as text. A short card keeps all its fields.
const VIGILAR_DESDE = 12 * POR_BLOQUE;
const LISTOS_AL_ABRIR = 2;
const MARGEN_VISTA = '100% 0px';

// Placeholders by the method's name and mode.
function guiasDe(id, lote) {
  const nombre = bajo(id);
  return {
    referencia: lote ? 'Lote / Cierre' : 'Ej: 4821',
    banco: lote ? (nombre.includes('biopago') ? BANCO_BIOPAGO : BANCO_TERMINAL) : nombre === 'efectivo' ? 'N/A' : 'Ej: VZLA',
    cliente: lote ? 'N/A (Lote)' : 'Ej: Juan P.',
  };
}

export function sugerenciasBanco(filas) {
  const bancos = new Set();
  for (const f of filas) if (!campoVacio(f.banco)) bancos.add(texto(f.banco).trim());
  return [...bancos].sort((a, b) => a.localeCompare(b, 'es'));
}

// A control of a row far from the screen, drawn as an element that looks
// like it. Focused (a tap, Tab), its block draws the controls and the focus
// moves on to the one of the same name.
function Sustituto({ etiqueta, valor, guia, className, titulo, inhabilitado, children }) {
  return (
    <div data-sustituto="" aria-label={etiqueta} title={titulo} aria-disabled={inhabilitado || undefined}
      tabIndex={inhabilitado ? undefined : 0}
      className={`${className} ${inhabilitado ? 'opacity-60' : ''}`}>
      {valor !== '' ? valor : <span className="opacity-50">{guia}</span>}
      {children}
    </div>
  );
}

const COMO_TEXTO = 'flex cursor-text items-center overflow-hidden whitespace-nowrap';
const MONEDA = 'h-11 w-16 shrink-0 rounded-lg border border-borde bg-fondo px-1 text-sm';
const QUITAR = 'inline-flex h-11 w-11 items-center justify-center rounded-lg border border-borde text-red-600';
const SIMBOLO = { VES: 'BS', USD: '$' };

// A row's text field, or its stand-in far from the screen.
function Campo({ campos, etiqueta, valor, guia, onEditar, ...resto }) {
  return campos
    ? <input placeholder={guia} aria-label={etiqueta} className={CAMPO} value={valor} onChange={(e) => onEditar(e.target.value)} {...resto} />
    : <Sustituto etiqueta={etiqueta} valor={valor} guia={guia} className={`${CAMPO} ${COMO_TEXTO}`} />;
}

// Each row's fields are a form of their own (laid out as if it were not
// there): after every key the browser's form tracking reads all the fields of
// the changed one's form, and fields in no form are read together across the
// whole page. Enter sends nothing.
const sinEnviar = (e) => e.preventDefault();

const FilaArqueo = memo(function FilaArqueo({ fila, n, campos, guias, bloqueada, tasa, listaBancos, onEditar, onQuitar }) {
  const campo = (nombre, etiqueta, guia) => ({
    campos, guia, etiqueta: `${etiqueta} de la fila ${n}`, valor: texto(fila[nombre]), onEditar: (v) => onEditar(fila.id, nombre, v),
  });
  const enBs = fila.moneda === 'VES' && texto(fila.monto).trim() !== '';
  const moneda = { etiqueta: `Moneda de la fila ${n}`, titulo: bloqueada ? PISTA_BLOQUEADA : 'Seleccionar moneda' };
  const celdas = (
    <>
      <div role="cell" className="pt-3 text-sm text-suave tabular-nums">{n}</div>
      <div role="cell" className="min-w-0">
        <div className="flex gap-1">
          {campos ? (
            <select
              aria-label={moneda.etiqueta}
              title={moneda.titulo}
              disabled={bloqueada}
              className={`${MONEDA} disabled:opacity-60`}
              value={texto(fila.moneda)}
              onChange={(e) => onEditar(fila.id, 'moneda', e.target.value)}
            >
              <option value="VES">BS</option>
              <option value="USD">$</option>
            </select>
          ) : (
            <Sustituto etiqueta={moneda.etiqueta} titulo={moneda.titulo} valor={SIMBOLO[fila.moneda] ?? 'BS'} className={`${MONEDA} ${COMO_TEXTO}`} inhabilitado={bloqueada}>
              {FLECHA}
            </Sustituto>
          )}
          <Campo {...campo('monto', 'Monto', '0.00')} type="number" min="0" step="any" inputMode="decimal" />
        </div>
        {enBs && (
          <p className="mt-0.5 text-xs text-suave tabular-nums">˜ ${dinero(numeroMonto(fila.monto) / (tasa > 0 ? tasa : 1))} USD</p>
        )}
      </div>
      <div role="cell" className="min-w-0">
        <Campo {...campo('referencia', 'Referencia', guias.referencia)} />
      </div>
      <div role="cell" className="min-w-0">
        <Campo {...campo('banco', 'Banco', guias.banco)} list={listaBancos} />
      </div>
      <div role="cell" className="min-w-0">
        <Campo {...campo('cliente', 'Cliente', guias.cliente)} />
        {fila.ventaCliente > 0 && (
          <p className="mt-0.5 flex flex-wrap gap-x-2 text-xs text-suave tabular-nums">
            <span>Consumo: ${dinero(fila.ventaCliente)}</span>
            {fila.verificado === true && <span className="font-semibold text-emerald-600">Validado</span>}
            {texto(fila.cuentaReceptoraAlias) && <span>{fila.cuentaReceptoraAlias}</span>}
          </p>
        )}
      </div>
      <div role="cell">
        {campos ? (
          <button type="button" aria-label={`Eliminar la fila ${n}`} onClick={() => onQuitar(fila.id)} className={QUITAR}>
            {PAPELERA}
          </button>
        ) : <Sustituto etiqueta={`Eliminar la fila ${n}`} valor={PAPELERA} className={QUITAR} />}
      </div>
    </>
  );
  return (
    <div role="row" data-fila-id={fila.id} className={`${COLUMNAS} items-start border-t border-borde py-1`}>
      {campos ? <form role="presentation" className="contents" onSubmit={sinEnviar}>{celdas}</form> : celdas}
    </div>
  );
});

// One watcher per table: each block hears whether it is near the scrolling
// area that holds it (made at the first block, when there is one).
function crearVigia() {
  let io = null;
  const avisos = new Map();
  return {
    observar(el, avisar) {
      io ??= new IntersectionObserver((entradas) => {
        for (const e of entradas) avisos.get(e.target)?.(e.isIntersecting);
      }, { root: desplazable(el), rootMargin: MARGEN_VISTA });
      avisos.set(el, avisar);
      io.observe(el);
      return () => { io.unobserve(el); avisos.delete(el); };
    },
  };
}

function desplazable(el) {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if (overflowY === 'auto' || overflowY === 'scroll') return p;
  }
  return null;
}

// Until its watcher first reports, a block has fields if it is among the
// first ones of a card just opened, or is a new last one (a row added beside
// the button that added it).
const BloqueFilas = memo(function BloqueFilas({ filas, desde, vigia, tardio, ...resto }) {
  const caja = useRef(null);
  const [cerca, setCerca] = useState(() => tardio || desde < LISTOS_AL_ABRIR * POR_BLOQUE);
  const [enUso, setEnUso] = useState(false);
  const aEnfocar = useRef(null);
  useEffect(() => (vigia ? vigia.observar(caja.current, setCerca) : undefined), [vigia]);
  const campos = !vigia || cerca || enUso;
  useLayoutEffect(() => {
    const etiqueta = aEnfocar.current;
    aEnfocar.current = null;
    if (campos && etiqueta) caja.current.querySelector(`[aria-label="${etiqueta}"]:not([data-sustituto])`)?.focus();
  }, [campos]);
  const alEnfocar = (e) => {
    if (e.target.hasAttribute('data-sustituto')) aEnfocar.current = e.target.getAttribute('aria-label');
    setEnUso(true);
  };
  const alSalir = (e) => {
    if (!e.currentTarget.contains(e.relatedTarget)) setEnUso(false);
  };
  return (
    <div ref={caja} role="presentation" style={FUERA_DE_VISTA} onFocus={alEnfocar} onBlur={alSalir}>
      {filas.map((f, i) => <FilaArqueo key={f.id} fila={f} n={desde + i + 1} campos={campos} {...resto} />)}
    </div>
  );
}, (a, b) => a.desde === b.desde && a.vigia === b.vigia && a.guias === b.guias && a.bloqueada === b.bloqueada && a.tasa === b.tasa
  && a.listaBancos === b.listaBancos && a.onEditar === b.onEditar && a.onQuitar === b.onQuitar && mismos(a.filas, b.filas));

// Each block whose rows are the same as before is kept as it was, so its
// comparison is one identity and no new slice is made per key.
function bloques(filas, antes = []) {
  const r = [];
  for (let i = 0, k = 0; i < filas.length; i += POR_BLOQUE, k += 1) {
    const previo = antes[k];
    const n = Math.min(POR_BLOQUE, filas.length - i);
    let igual = previo?.length === n;
    for (let j = 0; igual && j < n; j += 1) igual = previo[j] === filas[i + j];
    r.push(igual ? previo : filas.slice(i, i + POR_BLOQUE));
  }
  return r;
}

// The bank suggestions change only when a bank does.
const mismosBancos = (a, b) => a.length === b.length && a.every((f, i) => f === b[i] || f.banco === b[i].banco);
function useSugerenciasBanco(filas) {
  const previo = useRef(null);
  if (!previo.current || !mismosBancos(previo.current.filas, filas)) {
    previo.current = { filas, bancos: sugerenciasBanco(filas) };
  } else {
    previo.current.filas = filas;
  }
  return previo.current.bancos;
}

function AuditoriaLote({ metodo, entradas }) {
  const [abierta, setAbierta] = useState(false);
  if (!abierta) {
    return (
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span>Declaración agrupada por Cierre de Lote / Terminal {metodo.id}</span>
        <button type="button" className={BOTON} onClick={() => setAbierta(true)}>🔍 Ver ventas del día ({entradas.length})</button>
      </div>
    );
  }
  return (
    <div className="text-sm">
      <p className="font-semibold">Detalle de transacciones en {metodo.id}:</p>
      <ul className="my-1 space-y-0.5 tabular-nums">
        {entradas.map((e, i) => (
          <li key={texto(e.pagoId) || i}>
            {texto(e.cliente)} (Doc: {texto(e.numeroDocumento) || texto(e.facturaId)}) ${dinero(e.ventaMonto)}
          </li>
        ))}
      </ul>
      <button type="button" className={BOTON} onClick={() => setAbierta(false)}>Ocultar auditoría</button>
    </div>
  );
}

function TablaFilas({ metodo, filas, entradas = [], tasa, faltante = false, onAgregar, onEditar, onQuitar, onAlternarModo, onAutollenar }) {
  const lote = cuentaPorLote(metodo);
  // The method list is rebuilt on every refresh: the rows must not follow.
  const { id } = metodo;
  const guias = useMemo(() => guiasDe(id, lote), [id, lote]);
  const bancos = useSugerenciasBanco(filas);
  const enBloques = useRef([]);
  enBloques.current = useMemo(() => bloques(filas, enBloques.current), [filas]);
  const [vigia] = useState(crearVigia);
  const dibujada = useRef(false);
  useEffect(() => { dibujada.current = true; }, []);
  const vigilada = filas.length > VIGILAR_DESDE && typeof IntersectionObserver === 'function';
  const listaBancos = `bancos-${metodo.id}`;
  const bloqueada = metodo.monedaBloqueada === true;
  return (
    <div className="mt-3 flex flex-col gap-2">
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span>Modo de Arqueo: <strong>{lote ? 'Por Lote / Cierre de Terminal' : 'Detallado por Cliente'}</strong></span>
        <button type="button" className={BOTON} onClick={() => onAlternarModo(metodo)}>
          Cambiar a {lote ? 'Detallado por Cliente' : 'Por Lote / Cierre de Terminal'}
        </button>
        {!lote && faltante && (
          <button type="button" className={BOTON} onClick={() => onAutollenar(metodo)}>Autollenar montos esperados</button>
        )}
      </div>
      {lote && entradas.length > 0 && <AuditoriaLote metodo={metodo} entradas={entradas} />}
      {bloqueada && <p className="text-xs text-suave">🔒 {PISTA_BLOQUEADA}</p>}
      {filas.length > 0 && (
        <div role="table" aria-label={`Filas de ${metodo.id}`} className="text-left">
          <div role="rowgroup">
            <div role="row" className={`${COLUMNAS} pb-1 text-xs font-semibold uppercase text-suave`}>
              <span role="columnheader">#</span>
              <span role="columnheader">Monto</span>
              <span role="columnheader">Referencia</span>
              <span role="columnheader">Banco</span>
              <span role="columnheader">Cliente</span>
              <span role="columnheader"><span className="sr-only">Eliminar</span></span>
            </div>
          </div>
          <div role="rowgroup">
            {enBloques.current.map((b, k) => (
              // eslint-disable-next-line react/no-array-index-key
              <BloqueFilas key={k} filas={b} desde={k * POR_BLOQUE} vigia={vigilada ? vigia : null} tardio={dibujada.current && k === enBloques.current.length - 1} guias={guias} bloqueada={bloqueada} tasa={tasa}
                listaBancos={listaBancos} onEditar={onEditar} onQuitar={onQuitar} />
            ))}
          </div>
        </div>
      )}
      <datalist id={listaBancos}>
        {bancos.map((b) => <option key={b} value={b} />)}
      </datalist>
      <button type="button" className={`${BOTON} self-start border-dashed`} onClick={() => onAgregar(metodo)}>
        {MAS}
        {lote ? 'Agregar Cierre de Terminal / Lote en ' : 'Agregar Transacción en '}{metodo.id}
      </button>
    </div>
  );
}

const mismos = (a = [], b = []) => a === b || (a.length === b.length && a.every((x, i) => x === b[i]));
const firmaEntrada = (e) => `${texto(e.pagoId)}|${texto(e.cliente)}|${texto(e.numeroDocumento)}|${texto(e.facturaId)}|${e.ventaMonto}`;
const mismasEntradas = (a = [], b = []) => a.length === b.length && a.every((e, i) => firmaEntrada(e) === firmaEntrada(b[i]));
const mismoMetodoVisto = (a, b) => a.id === b.id && a.modoArqueo === b.modoArqueo && a.monedaBloqueada === b.monedaBloqueada;

// A refresh that changes nothing repaints nothing: the method and entry
// lists come new each time with the same content.
export const mismaTabla = (a, b) => (
  mismoMetodoVisto(a.metodo, b.metodo) && (a.filas === b.filas || mismos(a.filas, b.filas))
  && (a.entradas === b.entradas || mismasEntradas(a.entradas, b.entradas))
  && a.tasa === b.tasa && a.faltante === b.faltante && a.onAgregar === b.onAgregar && a.onEditar === b.onEditar
  && a.onQuitar === b.onQuitar && a.onAlternarModo === b.onAlternarModo && a.onAutollenar === b.onAutollenar
);

export default memo(TablaFilas, mismaTabla);
