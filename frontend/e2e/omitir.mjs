// A road that cannot run here because a tool is missing (sqlite3, lpadmin,
// the cloud stand-in) says so and stops: the runner counts it apart, and a
// machine that scripts/setup prepared fails the run on it. A product that
// misbehaves is a failure, never this.
export class Omitida extends Error {}

export function omitir(motivo) {
  throw new Omitida(motivo);
}
