// The lock screen's fields live above it, so that signing out can empty them
// while the chosen mode stays.
import { useCallback, useState } from 'react';
import { MODO } from './iniciarSesion.js';

export function useEstadoBloqueo() {
  const [modo, setModo] = useState(MODO.email);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [pin, setPin] = useState('');
  const [error, setError] = useState('');
  // A message belongs to the mode that gave it.
  const cambiarModo = useCallback((nuevo) => {
    setModo((actual) => {
      if (actual !== nuevo) setError('');
      return nuevo;
    });
  }, []);
  const vaciar = useCallback(() => {
    setEmail('');
    setPassword('');
    setPin('');
    setError('');
  }, []);
  return { modo, setModo: cambiarModo, email, setEmail, password, setPassword, pin, setPin, error, setError, vaciar };
}
