import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { getTemplates, saveTemplates } from '../bridge/commands';
import { useStoredList, type SaveOutcome } from '../bridge/storedList';
import type { Template } from '../bridge/types';
import { refusal } from './templateNames';

type Message = { tone: 'ok' | 'error'; text: string } | null;
// The form edits the template stored under `name` (names are unique in the store).
type Form = { kind: 'closed' } | { kind: 'new' } | { kind: 'edit'; name: string };

export const exampleTemplate: Template = {
  name: 'examen físico normal',
  text: [
    'Paciente alerta, orientado, hidratado.',
    'Ruidos cardíacos rítmicos, sin soplos. Murmullo vesicular conservado.',
    'Abdomen blando, depresible, no doloroso.',
  ].join('\n'),
};

const editLabel = (name: string) => `Editar ${name}`;

/** The user's text templates: list, create, edit and delete. */
export function TemplatesScreen() {
  const templates = useStoredList<Template>(getTemplates, saveTemplates);
  const [form, setForm] = useState<Form>({ kind: 'closed' });
  const [name, setName] = useState('');
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<Message>(null);
  const list = templates.list;

  // The focus goes into the form when it opens, and back to the button that opened it
  // (or to "Nueva plantilla" when that button went away) when it closes.
  const nameField = useRef<HTMLInputElement>(null);
  const headingRef = useRef<HTMLHeadingElement>(null);
  const returnTo = useRef<string | null>(null);
  useEffect(() => {
    if (form.kind !== 'closed') {
      nameField.current?.focus();
      return;
    }
    const label = returnTo.current;
    returnTo.current = null;
    if (label === null) return;
    const buttons = headingRef.current?.parentElement?.querySelectorAll<HTMLButtonElement>('button') ?? [];
    const opener = [...buttons].find((b) => b.getAttribute('aria-label') === label || b.textContent === label);
    (opener ?? [...buttons].find((b) => b.textContent === 'Nueva plantilla'))?.focus();
  }, [form]);

  const open = (next: Form, fields: Template, opener: string) => {
    returnTo.current = opener;
    setForm(next);
    setName(fields.name);
    setText(fields.text);
    setMessage(null);
  };

  const close = () => setForm({ kind: 'closed' });
  const closeOnEscape = (e: KeyboardEvent) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    close();
  };

  const failed = (outcome: SaveOutcome<Template>): outcome is { ok: false; error: string } => {
    if (outcome.ok) return false;
    setMessage({ tone: 'error', text: `No se pudo guardar: ${outcome.error}` });
    return true;
  };

  const filled = name.trim() !== '' && text.trim() !== '';

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (list === null || form.kind === 'closed' || !filled || saving) return;
    const template = { name: name.trim(), text };
    const editing = form.kind === 'edit' ? form.name : null;
    setSaving(true);
    templates.change(
      (current) => {
        const found = editing === null ? -1 : current.findIndex((t) => t.name === editing);
        const position = found < 0 ? null : found;
        const refused = refusal(current, template.name, position);
        if (refused) {
          setMessage({ tone: 'error', text: refused });
          setSaving(false);
          return null;
        }
        return position === null
          ? [...current, template]
          : current.map((t, i) => (i === position ? template : t));
      },
      (outcome) => {
        setSaving(false);
        if (failed(outcome)) return;
        setMessage({ tone: 'ok', text: 'Guardada. Ya puede usarla al dictar.' });
        if (editing !== null) returnTo.current = editLabel(template.name);
        close();
      },
    );
  };

  const remove = (gone: Template) => {
    templates.change(
      (current) => current.filter((t) => t.name !== gone.name),
      (outcome) => {
        if (!failed(outcome)) setMessage({ tone: 'ok', text: 'Plantilla eliminada.' });
      },
    );
  };

  const messageLine = message ? (
    <p className="message" data-tone={message.tone} role="status">
      {message.text}
    </p>
  ) : null;

  return (
    <>
      <h1 ref={headingRef}>Plantillas</h1>
      <p className="lead">
        Textos que usa con frecuencia. Mientras dicta, diga <strong>«plantilla»</strong> y el nombre (por
        ejemplo, <em>«plantilla examen físico normal»</em>) y se escribe el texto completo, tal como lo guardó.
      </p>
      {form.kind === 'closed' ? (
        <>
          <div className="row">
            <button type="button" className="btn btn-primary" onClick={() => open({ kind: 'new' }, { name: '', text: '' }, 'Nueva plantilla')}>
              Nueva plantilla
            </button>
            {list !== null && list.length === 0 ? (
              <button type="button" className="btn" onClick={() => open({ kind: 'new' }, exampleTemplate, 'Empezar con un ejemplo')}>
                Empezar con un ejemplo
              </button>
            ) : null}
          </div>
          {messageLine}
        </>
      ) : (
        <form className="card" onSubmit={submit} onKeyDown={closeOnEscape}>
          <h2>{form.kind === 'new' ? 'Nueva plantilla' : 'Editar plantilla'}</h2>
          <label className="field-label">
            Nombre (lo que dirá después de «plantilla»)
            <input
              ref={nameField}
              className="field"
              value={name}
              maxLength={60}
              placeholder="Ej.: examen físico normal"
              onChange={(e) => setName(e.target.value)}
            />
          </label>
          <label className="field-label">
            Texto
            <textarea className="field" value={text} maxLength={5000} rows={8} onChange={(e) => setText(e.target.value)} />
          </label>
          <p className="hint">Use un nombre corto y fácil de pronunciar, con palabras (no números ni siglas).</p>
          {messageLine}
          <div className="row spread">
            <button type="button" className="btn btn-quiet" onClick={close}>
              Cancelar
            </button>
            <button type="submit" className="btn btn-primary" disabled={!filled || saving}>
              Guardar plantilla
            </button>
          </div>
        </form>
      )}
      {list && list.length > 0
        ? list.map((template, i) => (
            <section className="card" key={`${i}:${template.name}`}>
              <div className="row spread">
                <div>
                  <span className="hint">Diga</span>
                  <strong>{`«plantilla ${template.name}»`}</strong>
                </div>
                <div className="row">
                  <button
                    type="button"
                    className="btn"
                    aria-label={editLabel(template.name)}
                    onClick={() => open({ kind: 'edit', name: template.name }, template, editLabel(template.name))}
                  >
                    Editar
                  </button>
                  <button
                    type="button"
                    className="btn btn-quiet btn-danger"
                    aria-label={`Eliminar ${template.name}`}
                    onClick={() => remove(template)}
                  >
                    Eliminar
                  </button>
                </div>
              </div>
              <p className="template-text">{template.text}</p>
            </section>
          ))
        : null}
      {list !== null && list.length === 0 && form.kind === 'closed' ? (
        <p className="hint">Aún no tiene plantillas.</p>
      ) : null}
    </>
  );
}
