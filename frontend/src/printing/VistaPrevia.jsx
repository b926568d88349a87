// The ticket as it would come out, drawn from the screen's state on every
// render: it never asks the back end for anything.
import { formatoBs } from '../core/texto/bolivares.js';

const ARTICULOS = [
  { cantidad: 2, nombre: 'Hamburguesa Clásica', monto: 12 },
  { cantidad: 1, nombre: 'Refresco Cola', monto: 3 },
];
const TOTAL_USD = ARTICULOS.reduce((s, a) => s + a.monto, 0);
const TASA_MUESTRA = 36.5;
const PROPINAS = [5, 8, 12];

const usd = (n) => `$${formatoBs(n)}`;
const bs = (n) => `Bs ${formatoBs(n)}`;
const dosCifras = (n) => String(n).padStart(2, '0');

function Fila({ izquierda, derecha, className = '' }) {
  return (
    <div className={`flex justify-between gap-2 ${className}`}>
      <span>{izquierda}</span>
      <span>{derecha}</span>
    </div>
  );
}

function Comanda({ estacion }) {
  const ahora = new Date();
  return (
    <>
      <p className="text-center font-bold">{`=== ORDEN: ${(estacion || 'COCINA').toUpperCase()} ===`}</p>
      <p className="my-2 border-2 border-black py-1 text-center text-lg font-bold">MESA B1</p>
      <Fila izquierda="Mesero:" derecha="CARLOS" />
      <Fila izquierda="Hora:" derecha={`${dosCifras(ahora.getHours())}:${dosCifras(ahora.getMinutes())}`} />
      <hr className="my-2 border-dashed border-black" />
      <div className="flex gap-2 font-bold"><span>2X</span><span>HAMBURGUESA CLASICA</span></div>
      <p className="pl-6 italic">{'>> Sin cebolla, extra queso'}</p>
      <div className="mt-1 flex gap-2 font-bold"><span>1X</span><span>REFRESCO COLA</span></div>
      <hr className="my-2 border-dashed border-black" />
      <p className="text-center">-- FIN DE COMANDA --</p>
    </>
  );
}

function Recibo({ v }) {
  const conBs = v.moneda === 'ambos' || v.moneda === 'bs';
  return (
    <>
      {v.logo && (
        <div className={`mx-auto mb-2 flex h-10 items-center justify-center border border-dashed border-gray-500 text-xs text-gray-500 ${v.logoCompleto ? 'w-full' : 'w-16'}`}>
          LOGO
        </div>
      )}
      {v.nombre && (
        <>
          <p className="text-center font-bold">TARVO RESTAURANTE</p>
          <p className="text-center">RIF: J-12345678-9</p>
        </>
      )}
      {v.cabecera && <p className="mt-1 text-center whitespace-pre-wrap">{v.cabecera}</p>}
      <hr className="my-2 border-dashed border-black" />
      {ARTICULOS.map((a) => <Fila key={a.nombre} izquierda={`${a.cantidad}x ${a.nombre}`} derecha={usd(a.monto)} />)}
      <hr className="my-2 border-dashed border-black" />
      <Fila className="font-bold" izquierda="TOTAL USD:" derecha={usd(TOTAL_USD)} />
      {conBs && <Fila className="font-bold" izquierda="TOTAL BS:" derecha={bs(TOTAL_USD * TASA_MUESTRA)} />}
      {v.propina && (
        <div className="mt-2 border border-dashed border-black p-1">
          <p className="text-center font-bold">Sugerencia de propina</p>
          {PROPINAS.map((p) => <Fila key={p} izquierda={`${p}%`} derecha={usd((TOTAL_USD * p) / 100)} />)}
        </div>
      )}
      {v.pie && <p className="mt-2 text-center whitespace-pre-wrap">{v.pie}</p>}
    </>
  );
}

// `v`: the screen's state; `modo`: "recibo" or "cocina"; `estacion`: the
// principal station's name, if any.
export default function VistaPrevia({ v, modo, estacion }) {
  const tamano = modo === 'cocina' ? v.tamanoCocina : v.tamanoRecibo;
  return (
    <figure aria-label="Vista Previa" className="flex flex-col items-center gap-3">
      <figcaption className="text-sm font-semibold text-suave">Vista Previa</figcaption>
      <div
        data-testid="hoja-vista-previa"
        className="bg-white p-3 text-black shadow-lg"
        style={{ width: v.papel === '58 mm' ? 180 : 240, fontFamily: v.fuente, fontSize: `${(0.85 * tamano) / 100}rem` }}
      >
        {modo === 'cocina' ? <Comanda estacion={estacion} /> : <Recibo v={v} />}
      </div>
    </figure>
  );
}
