// The pairing code as the panel shows it: read when the panel opens (the
// stored one, else a new one) and replaced by a regeneration.
import { useCallback, useEffect, useState } from 'react';
import { ofrece } from '../../core/puente/puente.js';
import { useOperacion } from '../../core/puente/useOperacion.js';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import { recortar, textoDeError } from '../../core/texto/texto.js';
import { confirmarAccion } from '../../core/dialogos/confirmar.js';

export const TEXTO_REGENERADO = 'Código de terminal regenerado. Los meseros deben reconectarse.';

export function useCodigoTerminal({ showToast }) {
  const puente = usePuenteApp();
  const [codigo, setCodigo] = useState('');
  const regenerar = useOperacion('RegenerarCodigoTerminal');

  useEffect(() => {
    let vivo = true;
    (async () => {
      try {
        let c = recortar(await puente.ObtenerCodigoTerminal());
        if (!c) c = recortar(await puente.GenerarCodigoTerminal());
        if (vivo) setCodigo(c);
      } catch (e) {
        console.error('Error al cargar codigo terminal:', e);
      }
    })();
    return () => { vivo = false; };
  }, [puente]);

  const nuevo = useCallback(async () => {
    // A back end without the operation: nothing to do, nothing to say.
    if (!ofrece('RegenerarCodigoTerminal')) return;
    // Every connected waiter is cut off: asked first.
    const si = await confirmarAccion({
      titulo: 'Generar Nuevo Código',
      mensaje: 'Todos los meseros conectados se desconectarán y deberán reconectarse con el nuevo código.\n¿Generar un código nuevo?',
      textoConfirmar: 'Generar Nuevo Código',
      textoCancelar: 'Cancelar',
      tipo: 'peligro',
    });
    if (!si) return;
    const r = await regenerar.ejecutar();
    if (r.ocupada) return;
    if (!r.ok) {
      showToast(`Error al regenerar el código: ${textoDeError(r.error, 'error desconocido')}`, 'error');
      return;
    }
    setCodigo(recortar(r.valor));
    showToast(TEXTO_REGENERADO, 'success');
  }, [regenerar, showToast]);

  return { codigo, regenerar: nuevo, regenerando: regenerar.pendiente };
}
