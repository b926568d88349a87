// The setup wizard run against the demo cloud: the administrator signs in,
// picks "Sede Principal" and finishes; resolves once the lock screen shows.
export async function configurarSedePrincipal(pagina, terminal, nube) {
  await pagina.goto(terminal.url);
  await pagina.getByLabel('Correo Electrónico (Admin)').fill(nube.DEMO_CORREO, { timeout: 15000 });
  await pagina.getByLabel('Contraseña').fill(nube.DEMO_CONTRASENA);
  await pagina.getByRole('button', { name: 'Iniciar Sesión' }).click();
  const sedes = pagina.getByRole('radiogroup', { name: 'Selecciona la Sede de esta Caja' });
  await sedes.waitFor({ timeout: 15000 });
  await sedes.getByRole('radio', { name: 'Sede Principal' }).click();
  await pagina.getByRole('button', { name: 'Finalizar Configuración' }).click();
  await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).waitFor({ timeout: 20000 });
}
