// Which face the main screen shows: the setup wizard, the lock screen or the
// sale counter.

export const CARA = { configuracion: 'configuracion', bloqueo: 'bloqueo', principal: 'principal' };

// A terminal without a cloud credential, or still on the seeded branch, is
// not set up. Unread settings change nothing.
export function terminalConfiguradoSegun(config, actual = true) {
  if (!config || typeof config !== 'object') return actual;
  return !(!config.master_key || config.sede_id === 'sede-default');
}

export function caraVisible({ terminalConfigurado, cajeroActivo }) {
  if (!terminalConfigurado) return CARA.configuracion;
  if (!cajeroActivo) return CARA.bloqueo;
  return CARA.principal;
}
