// A tab of the printer section or of its format editor.
export default function BotonPestana({ activa, onClick, children }) {
  return (
    <button
      type="button"
      role="tab"
      aria-selected={activa}
      onClick={onClick}
      className={`-mb-px flex min-h-11 items-center gap-2 border-b-2 px-4 py-2.5 text-sm font-semibold ${activa ? 'border-indigo-500 text-texto' : 'border-transparent text-suave hover:text-texto'}`}
    >
      {children}
    </button>
  );
}
