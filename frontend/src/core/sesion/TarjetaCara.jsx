// The card that the setup wizard and the lock screen show, centred over the
// lock-screen background, with its icon, title and subtitle.
export default function TarjetaCara({ Icono, titulo, subtitulo, children }) {
  return (
    <div className="lock-screen-canvas flex h-full items-center justify-center overflow-y-auto bg-lienzo p-4 text-texto">
      <div className="w-full max-w-md rounded-3xl border border-borde bg-panel p-8 shadow-2xl">
        <div className="mb-6 flex flex-col items-center text-center">
          <div className="mb-4 rounded-2xl bg-indigo-500/15 p-4 text-indigo-400"><Icono size={34} aria-hidden="true" /></div>
          <h1 className="text-2xl font-bold">{titulo}</h1>
          <p className="mt-1 text-sm text-suave">{subtitulo}</p>
        </div>
        {children}
      </div>
    </div>
  );
}
