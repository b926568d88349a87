// "Guardar Verificación": one save at a time (a double click saves once),
// the cloud asked only when online with a linked branch whose settings read.
import { useCallback, useRef } from 'react';
import { confirmarAccion } from '../../core/dialogos/confirmar.js';
import { useEnExclusiva } from '../../core/comun/useEnExclusiva.js';
import { useOperacion } from '../../core/puente/useOperacion.js';
import { kitArqueo } from './kitArqueo.js';
import { enLinea, sedeReal } from './lecturasNube.js';
import { guardarVerificacion } from './guardarCuadre.js';

export function useGuardarCuadre({ estado, filas, mostrarAviso, leerAjustes, clientePara, alGuardar, confirmar = confirmarAccion }) {
  const op = useOperacion('GuardarCuadreDetallado');
  const { ocupado, enExclusiva } = useEnExclusiva();
  const vigente = useRef(null);
  vigente.current = { estado, filas };
  const tras = useRef(alGuardar);
  tras.current = alGuardar;
  const { ejecutar } = op;

  const nube = useCallback(async () => {
    if (!enLinea() || !sedeReal(vigente.current.estado.sede)) return null;
    try {
      const ajustes = await leerAjustes();
      return ajustes ? await clientePara(ajustes) : null;
    } catch {
      return null;
    }
  }, [leerAjustes, clientePara]);

  const guardar = useCallback(() => enExclusiva(() => guardarVerificacion({
    actuales: () => vigente.current,
    kit: kitArqueo,
    confirmar,
    guardar: ejecutar,
    mostrarAviso,
    nube,
    alGuardar: () => tras.current(),
  })), [enExclusiva, confirmar, ejecutar, mostrarAviso, nube]);

  return { guardar, guardando: ocupado || op.pendiente };
}
