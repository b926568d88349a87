// Under the table: the selected sale's articles and payments, in two tabs.
import { Loader2 } from 'lucide-react';
import { dosDecimales, idCorto } from './historial.js';

function Tabla({ columnas, children }) {
  return (
    <table className="w-full text-left text-sm">
      <thead><tr>{columnas.map((c) => <th key={c} scope="col" className="px-3 py-1.5 font-semibold">{c}</th>)}</tr></thead>
      <tbody>{children}</tbody>
    </table>
  );
}

function Aviso({ columnas, children }) {
  return <tr><td colSpan={columnas} className="px-3 py-6 text-center text-suave">{children}</td></tr>;
}

function Relleno({ filas, columnas }) {
  return Array.from({ length: filas }, (_, i) => (
    <tr key={i} data-relleno="">
      {Array.from({ length: columnas }, (_, k) => <td key={k} className="px-3 py-2"><div className="h-3 animate-pulse rounded bg-elevado" /></td>)}
    </tr>
  ));
}

const COLUMNAS_ARTICULOS = ['ID', 'Nombre', 'Cantidad', 'Precio Unit.', 'Descuento', 'Total'];
const COLUMNAS_PAGOS = ['Método de Pago', 'Banco / Cuenta Destino', 'Número Referencia', 'Monto (USD)', 'Estado / Conciliación'];

function Articulos({ seleccion, cargando, lineas }) {
  const n = COLUMNAS_ARTICULOS.length;
  let cuerpo;
  if (!seleccion) cuerpo = <Aviso columnas={n}>Seleccione un documento para ver sus artículos</Aviso>;
  else if (cargando) cuerpo = <Relleno filas={3} columnas={n} />;
  else if (!lineas.length) cuerpo = <Aviso columnas={n}>Sin artículos</Aviso>;
  else {
    cuerpo = lineas.map((l, i) => {
      const cantidad = Number(l.cantidad) || 0;
      const precio = Number(l.precio_unitario) || 0;
      const descuento = Number(l.descuento) || 0;
      return (
        <tr key={`${l.producto_id}-${i}`} className="border-t border-borde/60">
          <td className="px-3 py-1.5 font-mono text-xs">{l.producto_id ? idCorto(l.producto_id) : <span className="rounded-md bg-zinc-500/20 px-2 py-0.5 text-xs">Pendiente</span>}</td>
          <td className="px-3 py-1.5">{l.nombre}</td>
          <td className="px-3 py-1.5 tabular-nums">{cantidad.toFixed(4)}</td>
          <td className="px-3 py-1.5 tabular-nums">{dosDecimales(precio)}</td>
          <td className="px-3 py-1.5 tabular-nums">{descuento > 0 ? `-${dosDecimales(descuento)}` : '-'}</td>
          <td className="px-3 py-1.5 tabular-nums">{dosDecimales(Math.max(0, cantidad * precio - descuento))}</td>
        </tr>
      );
    });
  }
  return <Tabla columnas={COLUMNAS_ARTICULOS}>{cuerpo}</Tabla>;
}

function Pagos({ seleccion, cargando, pagos }) {
  const n = COLUMNAS_PAGOS.length;
  let cuerpo;
  if (!seleccion) cuerpo = <Aviso columnas={n}>Seleccione un documento para ver sus pagos</Aviso>;
  else if (cargando) cuerpo = <Relleno filas={2} columnas={n} />;
  else if (!pagos.length) cuerpo = <Aviso columnas={n}>Sin pagos registrados para este documento</Aviso>;
  else {
    cuerpo = pagos.map((p, i) => (
      <tr key={p.id ?? i} className="border-t border-borde/60">
        <td className="px-3 py-1.5">{p.tipo || p.tipo_pago || 'Desconocido'}</td>
        <td className="px-3 py-1.5">{p.banco || p.cuenta_receptora_alias || 'No especificado'}</td>
        <td className="px-3 py-1.5">{p.referencia || 'Sin referencia'}</td>
        <td className="px-3 py-1.5 tabular-nums">${dosDecimales(p.monto)}</td>
        <td className="px-3 py-1.5">{p.verificado ? '✓ Conciliado' : 'Registrado'}</td>
      </tr>
    ));
  }
  return <Tabla columnas={COLUMNAS_PAGOS}>{cuerpo}</Tabla>;
}

export default function PanelDetalle({ pestana, onPestana, seleccion, cargando, lineas, pagos }) {
  const boton = (id, texto) => (
    <button
      type="button"
      role="tab"
      aria-selected={pestana === id}
      onClick={() => onPestana(id)}
      className={`h-11 rounded-t-lg px-4 text-sm font-semibold ${pestana === id ? 'bg-elevado text-texto' : 'text-suave hover:text-texto'}`}
    >
      {texto}
    </button>
  );
  return (
    <section aria-label="Detalle del documento" className="flex h-56 shrink-0 flex-col rounded-xl border border-borde">
      <div role="tablist" className="flex items-center gap-1 border-b border-borde px-2">
        {boton('articulos', `Artículos (${lineas.length})`)}
        {boton('pagos', `Pagos / Banco / Ref (${pagos.length})`)}
        {cargando && <Loader2 aria-label="Cargando" size={18} className="ml-2 animate-spin text-indigo-400" />}
      </div>
      <div role="tabpanel" className="min-h-0 flex-1 overflow-auto">
        {pestana === 'articulos'
          ? <Articulos seleccion={seleccion} cargando={cargando} lineas={lineas} />
          : <Pagos seleccion={seleccion} cargando={cargando} pagos={pagos} />}
      </div>
    </section>
  );
}
