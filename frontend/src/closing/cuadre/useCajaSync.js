// The branch's tills counting together: each screen joins the private channel
// "caja-sync-<branch>" (the cloud admits only a live session of the branch's
// company), tells the others its rows after every change and merges theirs
// into its own. Whatever arrives is checked for shape first; the row being
// typed in is never touched, and an empty list never wipes this till's rows.
import { useEffect, useRef, useState } from 'react';
import { idBase36, leerFilas, leerMetodos, posterioresA } from './filas.js';
import { filaEnFoco, fusionarTransacciones, metodosQueFaltan, sedeReal } from './borrador.js';

const CAIDO = new Set(['CLOSED', 'CHANNEL_ERROR', 'TIMED_OUT']);

// `ultimoCuadre()`: when the date's last count was saved (a Date) or null;
// another till's rows of before it are that count's and stay out.
export function useCajaSync({ sede, cliente, filas, setFilas, metodos, setMetodos, ultimoCuadre = () => null }) {
  const [estado, setEstado] = useState('disconnected');
  const [presentes, setPresentes] = useState(0);
  const actual = useRef({});
  actual.current = { filas, metodos, setFilas, setMetodos, ultimoCuadre };
  const ultimasFilas = useRef([]);
  if (filas.length > 0) ultimasFilas.current = filas;
  const canalRef = useRef(null);
  const soltando = useRef(null);
  // Set when a message changed the rows or methods: that change is not sent back.
  const deFuera = useRef(false);
  const primera = useRef(true);

  const enviar = () => {
    const canal = canalRef.current;
    if (!canal?.unido) return;
    const { filas: transacciones, metodos: todos } = actual.current;
    Promise.resolve()
      .then(() => canal.canal.send({ type: 'broadcast', event: 'state_update', payload: { transacciones, metodos: todos } }))
      .then((r) => {
        if (r !== 'ok') throw new Error(String(r));
      })
      .catch((e) => console.warn('CajaSync: No se pudo enviar el estado local', e));
  };

  const recibir = (payload) => {
    if (!payload || typeof payload !== 'object') return;
    const { setFilas: ponerFilas, setMetodos: ponerMetodos } = actual.current;
    if (Array.isArray(payload.transacciones)) {
      const bienFormadas = leerFilas(payload.transacciones);
      // Nothing well formed in a list that had something: not a count at all.
      if (payload.transacciones.length > 0 && bienFormadas.length === 0) return;
      const entrantes = posterioresA(bienFormadas, actual.current.ultimoCuadre());
      if (bienFormadas.length > 0 && entrantes.length === 0) return;
      if (entrantes.length === 0 && actual.current.filas.length > 0) {
        console.warn('useCajaSync: Se evitó borrado accidental de transacciones locales por broadcast vacío');
        return;
      }
      const enFoco = filaEnFoco();
      ponerFilas((previas) => {
        const base = previas.length > 0 ? previas : ultimasFilas.current;
        const r = fusionarTransacciones(base, entrantes, { enFoco });
        if (r === previas) return previas;
        deFuera.current = true;
        return r;
      });
    }
    const llegados = leerMetodos(payload.metodos);
    if (llegados.length > 0) {
      ponerMetodos((previos) => {
        const faltan = metodosQueFaltan(previos, llegados);
        if (faltan.length === 0) return previos;
        deFuera.current = true;
        return [...previos, ...faltan];
      });
    }
  };

  useEffect(() => {
    if (!sedeReal(sede) || !cliente) return undefined;
    let vivo = true;
    const propio = { canal: null, unido: false };
    const abrir = () => {
      if (!vivo) return;
      try {
        propio.canal = cliente.channel(`caja-sync-${sede}`, {
          config: { private: true, broadcast: { self: false }, presence: { key: idBase36(9) } },
        });
        escuchar(propio.canal);
      } catch (e) {
        console.error('CajaSync: Error inicializando supabase en tarvo-pos', e);
      }
    };
    const escuchar = (canal) => {
      canalRef.current = propio;
      setEstado('connecting');
      canal
        .on('presence', { event: 'sync' }, () => {
          if (vivo) setPresentes(Object.keys(canal.presenceState() ?? {}).length);
        })
        .on('broadcast', { event: 'state_update' }, (mensaje) => {
          if (vivo) recibir(mensaje?.payload);
        })
        .on('broadcast', { event: 'request_state' }, () => {
          const { filas: f, metodos: m } = actual.current;
          if (vivo && (f.length > 0 || m.length > 5)) enviar();
        })
        .subscribe(async (s) => {
          if (!vivo) return;
          if (s === 'SUBSCRIBED') {
            propio.unido = true;
            setEstado('connected');
            try {
              await canal.track({ online_at: new Date().toISOString() });
              await canal.send({ type: 'broadcast', event: 'request_state', payload: {} });
            } catch (e) {
              console.warn('CajaSync: No se pudo enviar el estado local', e);
            }
          } else if (CAIDO.has(s)) {
            propio.unido = false;
            setEstado('disconnected');
          }
        });
    };
    // The client hands back a channel of the same name until its removal ends:
    // a new one waits for the last one to be gone.
    if (soltando.current) soltando.current.then(abrir);
    else abrir();
    return () => {
      vivo = false;
      propio.unido = false;
      if (canalRef.current === propio) canalRef.current = null;
      if (propio.canal) {
        const fin = Promise.resolve(cliente.removeChannel(propio.canal)).catch(() => {}).then(() => {
          if (soltando.current === fin) soltando.current = null;
        });
        soltando.current = fin;
      }
      setEstado('disconnected');
      setPresentes(0);
    };
    // recibir and enviar read the latest state through `actual`.
  }, [sede, cliente]);

  useEffect(() => {
    if (primera.current) {
      primera.current = false;
      return;
    }
    if (deFuera.current) {
      deFuera.current = false;
      return;
    }
    if (estado === 'connected') enviar();
  }, [filas, metodos, sede, estado]);

  return { estado, presentes };
}

// The header's collaboration badge, or null while not connected.
export function insigniaColaboracion(estado, presentes) {
  if (estado !== 'connected') return null;
  if (presentes > 1) {
    return {
      texto: `${presentes} en línea (Colaborativo)`,
      pista: `Modo Colaborativo Activo: ${presentes} usuarios completando el arqueo en tiempo real. Cada método editado se combina automáticamente sin sobreescribir.`,
    };
  }
  return { texto: 'Conectado', pista: '' };
}
