import type { Specialty } from '../bridge/types';

export interface SpecialtyOption {
  value: Specialty;
  title: string;
  hint: string;
}

/** The radio buttons of the specialties, each with its title and hint. */
export function SpecialtyOptions({
  options,
  chosen,
  choose,
}: {
  options: SpecialtyOption[];
  chosen: Specialty | null;
  choose: (s: Specialty) => void;
}) {
  return (
    <>
      {options.map((s) => (
        <label key={s.value} className="option">
          <input
            type="radio"
            name="specialty"
            value={s.value}
            checked={chosen === s.value}
            onChange={() => choose(s.value)}
          />
          <span>
            <strong>{s.title}</strong>
            <span className="hint">{s.hint}</span>
          </span>
        </label>
      ))}
    </>
  );
}
