// The demo waiter's phone, tarvo-mesero-demo beside the terminal, run
// against a stand-in: its printed request id, or the reason it filed none.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { ejecutable } from './terminal.mjs';

export function meseroDemo(nube, ...args) {
  const binario = path.join(path.dirname(ejecutable()), 'tarvo-mesero-demo');
  try {
    return { ok: true, salida: execFileSync(binario, ['--url', nube.SUPABASE_URL, '--clave', nube.SUPABASE_KEY, ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim() };
  } catch (e) {
    return { ok: false, salida: String(e.stderr ?? e.message) };
  }
}
