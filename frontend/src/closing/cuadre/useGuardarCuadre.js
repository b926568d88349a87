// "Guardar Verificación": one save at a time (a double click saves once),
// the cloud asked only when `clienteNube` gives a client. `leer()` gives the
// count as it is now ({estado, filas}); `alGuardar` runs after a stored save.
import { useCallback } from 'react';
import { confirmarAccion } from '../../core/dialogos/confirmar.js';
import { useEnExclusiva } from '../../core/comun/useEnExclusiva.js';
import { useOperacion } from '../../core/puente/useOperacion.js';
import { kitArqueo } from './kitArqueo.js';
import { guardarVerificacion } from './guardarCuadre.js';

export function useGuardarCuadre({ leer, clienteNube, mostrarAviso, alGuardar, confirmar = confirmarAccion }) {
  const op = useOperacion('GuardarCuadreDetallado');
  const { ocupado, enExclusiva } = useEnExclusiva();
  const { ejecutar } = op;
  const guardar = useCallback(() => enExclusiva(() => guardarVerificacion({
    actuales: leer,
    kit: kitArqueo,
    confirmar,
    guardar: ejecutar,
    mostrarAviso,
    nube: clienteNube,
    alGuardar,
  })), [enExclusiva, leer, confirmar, ejecutar, mostrarAviso, clienteNube, alGuardar]);
  return { guardar, guardando: ocupado || op.pendiente };
}
