import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';

// How long findBy*/waitFor wait for what a test awaits: a bound, not a speed
// limit, so a loaded machine does not fail a render that is only slow.
configure({ asyncUtilTimeout: 5000 });
