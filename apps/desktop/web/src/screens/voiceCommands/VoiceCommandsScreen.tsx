// What dictation turns spoken words into, one table per group, as the shell lists it.
import { useEffect, useState } from 'react';
import { voiceCommands } from '../../bridge/commands';
import type { VoiceCommandEntry } from '../../bridge/types';
import { ShortcutKeys } from '../../platform';
import { groupCommands } from './groupCommands';

export function VoiceCommandsScreen() {
  const [entries, setEntries] = useState<VoiceCommandEntry[]>([]);

  useEffect(() => {
    let active = true;
    voiceCommands().then(
      (answer) => {
        if (active) setEntries(Array.isArray(answer) ? answer : []);
      },
      () => {
        if (active) setEntries([]);
      },
    );
    return () => {
      active = false;
    };
  }, []);

  return (
    <>
      <h1>Comandos de voz</h1>
      <p className="lead">
        Diga estas palabras mientras dicta: no se escriben, se convierten en lo que indican. Los
        números, unidades y fechas se escriben solos en formato colombiano.
      </p>
      {groupCommands(entries).map(({ group, rows }) => (
        <section key={group} className="card">
          <h2>{group}</h2>
          <table className="table commands-table">
            <thead>
              <tr>
                <th>Diga</th>
                <th>Se escribe</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => (
                <tr key={row.say}>
                  <td>{`«${row.say}»`}</td>
                  <td>
                    {row.effect === true ? row.writes : <strong className="command-result">{row.writes}</strong>}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </section>
      ))}
      <section className="card">
        <h2>Al terminar</h2>
        <p className="hint">
          Suelte <ShortcutKeys /> para terminar de dictar. Con la especialidad Medicina, los
          medicamentos, enfermedades, partes del cuerpo, exámenes y procedimientos quedan marcados
          para revisarlos; oprima <kbd>Esc</kbd> para quitar las marcas.
        </p>
      </section>
    </>
  );
}
