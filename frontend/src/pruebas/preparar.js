import '@testing-library/jest-dom/vitest';
import { afterEach } from 'vitest';
import { cleanup, configure } from '@testing-library/react';

// How long findBy*/waitFor wait for what a test awaits: a bound, not a speed
// limit, so a loaded machine does not fail a render that is only slow.
configure({ asyncUtilTimeout: 15000 });

// Without Vitest globals Testing Library cannot unmount by itself: every
// screen is unmounted after its test, so its timers stop with it.
afterEach(cleanup);
