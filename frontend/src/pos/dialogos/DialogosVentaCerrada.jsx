// The main screen's sale detail and payment editor, which other screens
// (the tips report, the debts) open with a sale record.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { llamar, ofrece } from '../../core/puente/puente.js';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import { cargarLineas, cargarPagos } from '../historial/historial.js';
import DialogoDetalleVenta from './DialogoDetalleVenta.jsx';
import DialogoCorregirPagos from './DialogoCorregirPagos.jsx';

// `peticion`: {tipo: 'detalle', venta} or {tipo: 'pagos', venta, pagos}.
export default function DialogosVentaCerrada({ peticion, metodos, zonaHoraria, showToast, onCerrar, onGuardado }) {
  const puente = usePuenteApp();
  const ops = useMemo(() => ({ ofrece, llamar, ObtenerDetallesNube: puente.ObtenerDetallesNube }), [puente]);
  const [lineas, setLineas] = useState([]);
  const [pagos, setPagos] = useState([]);
  const [editando, setEditando] = useState(null);
  const turno = useRef(0);
  const venta = peticion?.venta ?? null;

  useEffect(() => {
    const t = ++turno.current;
    setLineas([]);
    setPagos([]);
    setEditando(peticion?.tipo === 'pagos' ? (peticion.pagos ?? []) : null);
    if (peticion?.tipo !== 'detalle' || !venta) return;
    cargarLineas(ops, venta).then((ls) => { if (t === turno.current) setLineas(ls); }).catch((e) => console.error('Error cargando detalles:', e));
    cargarPagos(ops, venta).then((ps) => { if (t === turno.current) setPagos(ps); }).catch((e) => console.error('Error cargando pagos:', e));
  }, [peticion, venta, ops]);

  const cerrar = useCallback(() => { turno.current++; onCerrar(); }, [onCerrar]);

  return (
    <>
      <DialogoDetalleVenta
        abierto={peticion?.tipo === 'detalle' && editando == null}
        venta={venta}
        lineas={lineas}
        pagos={pagos}
        zonaHoraria={zonaHoraria}
        onCerrar={cerrar}
        onEditarPagos={(ps) => setEditando(ps)}
      />
      <DialogoCorregirPagos
        abierto={editando != null}
        venta={venta}
        pagos={editando ?? []}
        metodos={metodos}
        showToast={showToast}
        onCerrar={cerrar}
        onGuardado={onGuardado}
      />
    </>
  );
}
