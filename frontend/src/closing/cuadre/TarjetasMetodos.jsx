// The methods' cards, each with its rows. A card is drawn again only when
// its own rows, figures or state change: a key typed in one card leaves the
// others alone.
import { memo, useMemo, useState } from 'react';
import TarjetaMetodo from './TarjetaMetodo.jsx';
import TablaFilas from './TablaFilas.jsx';
import { esperadoDe, figurasTarjeta } from './figuras.js';
import { entradasDeMetodo, totalDeclarado } from './filas.js';
import { agruparPorMetodo } from './porMetodo.js';
import { kitArqueo } from './kitArqueo.js';

const SIN_FILAS = [];

// `filas` are this method's live rows already, so they are summed as they are.
const MetodoContado = memo(function MetodoContado({ metodo, sistema, filas, entradas, tasa, abierta, setAbierta, acciones }) {
  return (
    <TarjetaMetodo
      metodo={metodo}
      sistema={sistema}
      filas={filas}
      tasa={tasa}
      abierta={abierta}
      onAlternar={() => setAbierta((a) => (a === metodo.id ? null : metodo.id))}
    >
      <TablaFilas
        metodo={metodo}
        filas={filas}
        entradas={entradas}
        tasa={tasa}
        faltante={figurasTarjeta(sistema, totalDeclarado(filas, tasa)).estado === 'faltan'}
        onAgregar={acciones.agregar}
        onEditar={acciones.editar}
        onQuitar={acciones.quitar}
        onAlternarModo={acciones.alternarModo}
        onAutollenar={acciones.autollenar}
      />
    </TarjetaMetodo>
  );
});

// The rows of each method, regrouped from the last grouping: a key changes
// one row, and only the lists that hold it are renewed.
function useFilasPorMetodo(filas, metodos) {
  const [agrupadas, setAgrupadas] = useState(() => agruparPorMetodo(filas, metodos, kitArqueo));
  if (agrupadas.filas === filas && agrupadas.metodos === metodos) return agrupadas.grupos;
  const nuevas = agruparPorMetodo(filas, metodos, kitArqueo, agrupadas);
  setAgrupadas(nuevas);
  return nuevas.grupos;
}

export default function TarjetasMetodos({ metodos, filas, esperados, clientes, tasa, acciones, abierta, setAbierta }) {
  const grupos = useFilasPorMetodo(filas, metodos);
  const entradas = useMemo(
    () => new Map(metodos.map((m) => [m.id, entradasDeMetodo(clientes, m.id, kitArqueo)])),
    [clientes, metodos],
  );
  return (
    <div className="flex flex-col gap-2">
      {metodos.map((m) => (
        <MetodoContado
          key={m.id}
          metodo={m}
          sistema={esperadoDe(esperados, m.id)}
          filas={grupos.get(m.id) ?? SIN_FILAS}
          entradas={entradas.get(m.id)}
          tasa={tasa}
          abierta={abierta === m.id}
          setAbierta={setAbierta}
          acciones={acciones}
        />
      ))}
    </div>
  );
}
