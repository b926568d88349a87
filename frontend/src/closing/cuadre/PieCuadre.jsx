// The count's footer: its total against the expected net, and its save.
import PieVerificacion from './PieVerificacion.jsx';
import BotonGuardar from './BotonGuardar.jsx';
import { totalDeclarado } from './filas.js';
import { useGuardarCuadre } from './useGuardarCuadre.js';

// `leer`, `clienteNube` and `alGuardar` as useGuardarCuadre takes them.
export default function PieCuadre({ filas, tasa, neto, bloqueado, leer, clienteNube, mostrarAviso, alGuardar }) {
  const { guardar, guardando } = useGuardarCuadre({ leer, clienteNube, mostrarAviso, alGuardar });
  return (
    <PieVerificacion total={totalDeclarado(filas, tasa)} neto={neto}>
      <BotonGuardar onGuardar={guardar} guardando={guardando} bloqueado={bloqueado} />
    </PieVerificacion>
  );
}
