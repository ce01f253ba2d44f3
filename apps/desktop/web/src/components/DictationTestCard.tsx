// A box to dictate into, with the sentence the user should see once it is written.
import { useState } from 'react';
import { ShortcutKeys } from '../platform';

export const expectedSentence = 'Paciente de 45 años con presión arterial de 120/80 mmHg.';

export function DictationTestCard() {
  const [text, setText] = useState('');
  return (
    <div className="card">
      <h2>Prueba de dictado</h2>
      <ol className="list">
        <li>Haga clic dentro del recuadro.</li>
        <li>
          Mantenga presionadas <ShortcutKeys /> y diga:{' '}
          <em>«Paciente de cuarenta y cinco años con presión arterial de ciento veinte sobre ochenta punto»</em>.
        </li>
        <li>Suelte las teclas.</li>
      </ol>
      <textarea
        className="field"
        aria-label="Recuadro de prueba"
        placeholder="Aquí aparecerá lo que dicte, ya corregido."
        value={text}
        onChange={(e) => setText(e.target.value)}
      />
      <p className="hint">
        Debería verse así: <strong>{expectedSentence}</strong>
      </p>
      {text.trim() !== '' ? (
        <div className="row">
          <button type="button" className="btn btn-quiet" onClick={() => setText('')}>
            Borrar y probar otra vez
          </button>
        </div>
      ) : null}
    </div>
  );
}
