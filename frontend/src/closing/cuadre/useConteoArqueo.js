// The count rows and their draft plug in here; until they come the count is
// empty, so every card reads "Físico: $0.00".
const SIN_FILAS = Object.freeze([]);

export function useConteoArqueo() {
  return {
    filas: SIN_FILAS,
    // Loading's last step, after the figures: the draft, then the rows.
    alCargar: async () => {},
    // After each refresh or realtime change: the rows follow the customers.
    alCambiarCifras: () => {},
    // " Sincronizar clientes del día".
    sincronizar: null,
  };
}
