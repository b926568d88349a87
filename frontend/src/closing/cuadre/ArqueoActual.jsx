// The count tab ("Arqueo Actual"): the expected net, one card per method
// with its rows, a method of the cashier's own, and the footer with the
// count's total and its save. `cuadre` is what useCuadre answers.
import { memo, useCallback, useState } from 'react';
import { Plus } from 'lucide-react';
import BannerCierreGeneral from './BannerCierreGeneral.jsx';
import NetoEsperado from './NetoEsperado.jsx';
import TarjetasMetodos from './TarjetasMetodos.jsx';
import PieCuadre from './PieCuadre.jsx';
import FormularioMetodo from './FormularioMetodo.jsx';

const BotonNuevoMetodo = memo(function BotonNuevoMetodo({ abierto, onAlternar }) {
  return (
    <button type="button" aria-expanded={abierto} onClick={onAlternar}
      className="inline-flex h-11 items-center gap-1.5 self-start rounded-lg border border-dashed border-borde px-4 text-sm font-semibold">
      <Plus size={16} aria-hidden="true" /> Crear Nuevo Método de Pago
    </button>
  );
});

export default function ArqueoActual({ cuadre, mostrarAviso, onVerHistorial }) {
  const [abierta, setAbierta] = useState(null);
  const [conFormulario, setConFormulario] = useState(false);
  const { estado, agregarMetodo, trasGuardar } = cuadre;
  const cerradoHoy = estado.modo === 'GENERAL' && estado.cierreExistente;
  const alternarFormulario = useCallback(() => setConFormulario((v) => !v), []);
  const alConfirmar = useCallback((m) => {
    agregarMetodo(m);
    setAbierta(m.id);
  }, [agregarMetodo]);
  const alGuardar = useCallback(async () => {
    await trasGuardar();
    onVerHistorial();
  }, [trasGuardar, onVerHistorial]);
  return (
    <>
      {cerradoHoy && <BannerCierreGeneral cierre={estado.cierreExistente} fecha={estado.fecha} onVerHistorial={onVerHistorial} />}
      <NetoEsperado neto={estado.netoEsperado} gastos={estado.gastos} ventas={estado.ventasBrutas} />
      <TarjetasMetodos
        metodos={cuadre.metodos}
        filas={cuadre.filas}
        esperados={estado.esperados}
        clientes={estado.clientes}
        tasa={estado.tasa}
        acciones={cuadre.acciones}
        abierta={abierta}
        setAbierta={setAbierta}
      />
      <BotonNuevoMetodo abierto={conFormulario} onAlternar={alternarFormulario} />
      <PieCuadre
        filas={cuadre.filas}
        tasa={estado.tasa}
        neto={estado.netoEsperado}
        bloqueado={Boolean(cerradoHoy)}
        leer={cuadre.leer}
        clienteNube={cuadre.clienteGuardado}
        mostrarAviso={mostrarAviso}
        alGuardar={alGuardar}
      />
      {conFormulario && <FormularioMetodo onConfirmar={alConfirmar} />}
    </>
  );
}
