// The page holds still: every animation and transition has ended (endless
// ones, such as a spinner, left out), so what is read or photographed next is
// its settled state.
export const quieta = (pagina) => pagina.waitForFunction(() => document.getAnimations()
  .every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity));
