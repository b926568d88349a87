// The page's client library, bundled as the page bundles it, for the
// end-to-end road against the stand-in's realtime endpoint.
import { createClient } from '@supabase/supabase-js';

// Joins `tema` with the given database changes; resolves with the state the
// library reports first ("SUBSCRIBED", "CHANNEL_ERROR"…) and keeps every
// change it hears in window.cambios.
window.suscribir = ({ url, clave, token, tema, cambios = [], privado = false }) => {
  const cliente = createClient(url, clave, { auth: { persistSession: false, autoRefreshToken: false } });
  if (token) cliente.realtime.setAuth(token);
  window.cambios = window.cambios || [];
  let canal = cliente.channel(tema, { config: { private: privado } });
  for (const filtro of cambios) canal = canal.on('postgres_changes', filtro, (c) => window.cambios.push(c));
  return new Promise((resolver) => {
    canal.subscribe((estado, error) => resolver({ estado, error: error ? String(error.message || error) : '' }));
  });
};

// A bare socket: joins `tema` privately with the publishable key alone and
// resolves with the reply's status and reason.
window.unirSinSesion = ({ url, clave, tema }) =>
  new Promise((resolver, rechazar) => {
    const ws = new WebSocket(`${url.replace(/^http/, 'ws')}/realtime/v1/websocket?apikey=${encodeURIComponent(clave)}&vsn=2.0.0`);
    ws.onerror = () => rechazar(new Error('el socket no abrió'));
    ws.onopen = () =>
      ws.send(JSON.stringify(['1', '1', `realtime:${tema}`, 'phx_join', { config: { private: true }, access_token: clave }]));
    ws.onmessage = (m) => {
      const [, , , evento, carga] = JSON.parse(m.data);
      if (evento !== 'phx_reply') return;
      resolver({ estado: carga.status, motivo: carga.response?.reason || '' });
      ws.close();
    };
  });
