import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/react';
import { INACTIVIDAD_MS, useDetectorInactividad } from './useDetectorInactividad.js';

function Detector({ fijar }) {
  useDetectorInactividad(fijar);
  return null;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => { cleanup(); vi.useRealTimers(); });

describe('detector de inactividad', () => {
  it('entra en reposo una vez a los 300 s y sale una vez con la siguiente actividad', () => {
    const fijar = vi.fn().mockResolvedValue(undefined);
    render(<Detector fijar={fijar} />);
    vi.advanceTimersByTime(INACTIVIDAD_MS - 1);
    expect(fijar).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(fijar.mock.calls).toEqual([[true]]);
    vi.advanceTimersByTime(INACTIVIDAD_MS * 3);
    expect(fijar).toHaveBeenCalledTimes(1);

    fireEvent.mouseMove(window);
    fireEvent.keyDown(window, { key: 'a' });
    fireEvent.click(window);
    fireEvent.touchStart(window);
    expect(fijar.mock.calls).toEqual([[true], [false]]);
  });

  it.each(['mouseMove', 'keyDown', 'click', 'touchStart'])('%s reinicia la cuenta atrás', (evento) => {
    const fijar = vi.fn();
    render(<Detector fijar={fijar} />);
    vi.advanceTimersByTime(INACTIVIDAD_MS - 1000);
    fireEvent[evento](window);
    vi.advanceTimersByTime(INACTIVIDAD_MS - 1);
    expect(fijar).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(fijar).toHaveBeenCalledWith(true);
  });

  it('al desmontar se olvida del temporizador y de los eventos; un fallo del back end se ignora', () => {
    const fijar = vi.fn().mockRejectedValue(new Error('SetModoReposo no disponible'));
    const { unmount } = render(<Detector fijar={fijar} />);
    unmount();
    vi.advanceTimersByTime(INACTIVIDAD_MS * 2);
    fireEvent.mouseMove(window);
    expect(fijar).not.toHaveBeenCalled();
  });
});
