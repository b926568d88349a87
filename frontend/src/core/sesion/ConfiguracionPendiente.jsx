// The face of a terminal that is not set up; the setup wizard takes its place in a later version.
export default function ConfiguracionPendiente() {
  return (
    <div className="lock-screen-canvas flex h-full items-center justify-center bg-lienzo p-4 text-texto">
      <div className="w-full max-w-md rounded-3xl border border-borde bg-panel p-8 text-center shadow-2xl">
        <h1 className="text-2xl font-bold">Bienvenido a Tarvo POS</h1>
        <p className="mt-1 text-sm text-suave">Configuración Inicial del Sistema</p>
        <p className="mt-6 text-sm">El asistente de configuración llega con la próxima versión del terminal.</p>
      </div>
    </div>
  );
}
