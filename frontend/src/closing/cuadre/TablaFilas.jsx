// The rows of an open card: the counting mode, one line per row as typed,
// and the button that adds one. Every control is a finger wide.
import { memo, useMemo, useRef, useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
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

// Placeholders by the method's mode and name.
export function guiasDe(metodo) {
  const lote = cuentaPorLote(metodo);
  const nombre = bajo(metodo.id);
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

const FilaArqueo = memo(function FilaArqueo({ fila, n, guias, bloqueada, tasa, listaBancos, onEditar, onQuitar }) {
  const campo = (nombre) => ({
    value: texto(fila[nombre]),
    onChange: (e) => onEditar(fila.id, nombre, e.target.value),
  });
  const enBs = fila.moneda === 'VES' && texto(fila.monto).trim() !== '';
  return (
    <div role="row" data-fila-id={fila.id} className={`${COLUMNAS} items-start border-t border-borde py-1`}>
      <div role="cell" className="pt-3 text-sm text-suave tabular-nums">{n}</div>
      <div role="cell" className="min-w-0">
        <div className="flex gap-1">
          <select
            aria-label={`Moneda de la fila ${n}`}
            title={bloqueada ? PISTA_BLOQUEADA : 'Seleccionar moneda'}
            disabled={bloqueada}
            className="h-11 w-16 shrink-0 rounded-lg border border-borde bg-fondo px-1 text-sm disabled:opacity-60"
            {...campo('moneda')}
          >
            <option value="VES">BS</option>
            <option value="USD">$</option>
          </select>
          <input type="number" min="0" step="any" inputMode="decimal" placeholder="0.00" aria-label={`Monto de la fila ${n}`} className={CAMPO} {...campo('monto')} />
        </div>
        {enBs && (
          <p className="mt-0.5 text-xs text-suave tabular-nums">˜ ${dinero(numeroMonto(fila.monto) / (tasa > 0 ? tasa : 1))} USD</p>
        )}
      </div>
      <div role="cell" className="min-w-0">
        <input placeholder={guias.referencia} aria-label={`Referencia de la fila ${n}`} className={CAMPO} {...campo('referencia')} />
      </div>
      <div role="cell" className="min-w-0">
        <input placeholder={guias.banco} list={listaBancos} aria-label={`Banco de la fila ${n}`} className={CAMPO} {...campo('banco')} />
      </div>
      <div role="cell" className="min-w-0">
        <input placeholder={guias.cliente} aria-label={`Cliente de la fila ${n}`} className={CAMPO} {...campo('cliente')} />
        {fila.ventaCliente > 0 && (
          <p className="mt-0.5 flex flex-wrap gap-x-2 text-xs text-suave tabular-nums">
            <span>Consumo: ${dinero(fila.ventaCliente)}</span>
            {fila.verificado === true && <span className="font-semibold text-emerald-600">Validado</span>}
            {texto(fila.cuentaReceptoraAlias) && <span>{fila.cuentaReceptoraAlias}</span>}
          </p>
        )}
      </div>
      <div role="cell">
        <button type="button" aria-label={`Eliminar la fila ${n}`} onClick={() => onQuitar(fila.id)}
          className="inline-flex h-11 w-11 items-center justify-center rounded-lg border border-borde text-red-600">
          {PAPELERA}
        </button>
      </div>
    </div>
  );
});

const BloqueFilas = memo(function BloqueFilas({ filas, desde, ...resto }) {
  return (
    <div role="presentation" style={FUERA_DE_VISTA}>
      {filas.map((f, i) => <FilaArqueo key={f.id} fila={f} n={desde + i + 1} {...resto} />)}
    </div>
  );
}, (a, b) => a.desde === b.desde && a.guias === b.guias && a.bloqueada === b.bloqueada && a.tasa === b.tasa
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
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const guias = useMemo(() => guiasDe(metodo), [metodo.id, lote]);
  const bancos = useSugerenciasBanco(filas);
  const enBloques = useRef([]);
  enBloques.current = useMemo(() => bloques(filas, enBloques.current), [filas]);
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
              <BloqueFilas key={k} filas={b} desde={k * POR_BLOQUE} guias={guias} bloqueada={bloqueada} tasa={tasa}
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
