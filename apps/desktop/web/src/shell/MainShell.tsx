// The main window's root: the welcome wizard on first use, afterwards the sidebar with
// the sections and the screen of the current one. A change of screen or of wizard step
// puts the focus on the new heading and is announced in one polite live region that
// outlives both.
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { getSettings } from '../bridge/commands';
import { invoke } from '../bridge/native';
import { isObject, textField } from '../bridge/types';
import { BrandMark } from '../components/BrandMark';
import { focusHeading } from '../components/focusHeading';
import { WelcomeWizard } from '../wizard/WelcomeWizard';
import { sidebarSections, type AppInfoView, type SectionId } from './sections';

interface StartSettings {
  onboarded: boolean;
  voiceDonation: boolean;
}

export function MainShell() {
  const [current, setCurrent] = useState<SectionId>('inicio');
  const [info, setInfo] = useState<AppInfoView>({ name: '', version: '' });
  const [start, setStart] = useState<StartSettings | null>(null);
  const [announcement, setAnnouncement] = useState('');
  // Counts the arrivals on a screen that should take the focus: a sidebar choice or the
  // end of the wizard, never the first drawing.
  const [arrivals, setArrivals] = useState(0);
  const mainRef = useRef<HTMLElement>(null);

  useEffect(() => {
    let active = true;
    invoke<unknown>('app_info').then(
      (answer) => {
        if (active && isObject(answer)) {
          setInfo({ name: textField(answer.name), version: textField(answer.version) });
        }
      },
      () => {},
    );
    getSettings().then(
      (settings) => {
        if (!active) return;
        const answer: Record<string, unknown> = isObject(settings) ? settings : {};
        setStart({ onboarded: answer.onboarded === true, voiceDonation: answer.voiceDonation === true });
      },
      () => {
        if (active) setStart({ onboarded: true, voiceDonation: false });
      },
    );
    return () => {
      active = false;
    };
  }, []);

  const entries = sidebarSections(start?.voiceDonation ?? false);
  const shown = entries.find((s) => s.id === current) ?? entries[0];

  useEffect(() => {
    if (arrivals === 0) return;
    focusHeading(mainRef.current);
    setAnnouncement(shown.label);
  }, [arrivals, shown.label]);

  if (!start) return null;
  const liveRegion = (
    <p className="sr-only" role="status">
      {announcement}
    </p>
  );
  if (!start.onboarded) {
    return (
      <>
        <WelcomeWizard
          appName={info.name}
          announce={setAnnouncement}
          onDone={() => {
            setStart((s) => (s ? { ...s, onboarded: true } : s));
            setArrivals((n) => n + 1);
          }}
        />
        {liveRegion}
      </>
    );
  }

  const skipToContent = (e: MouseEvent) => {
    e.preventDefault();
    focusHeading(mainRef.current);
  };
  return (
    <>
      <div className="shell" data-view="main">
        <a className="skip-link" href="#contenido" onClick={skipToContent}>
          Ir al contenido
        </a>
        <aside className="sidebar">
          <div className="brand">
            <BrandMark className="brand-mark" />
            {info.name}
          </div>
          <nav className="nav" aria-label="Secciones">
            {entries.map((s) => (
              <button
                key={s.id}
                type="button"
                aria-current={s.id === shown.id ? 'page' : undefined}
                onClick={() => {
                  if (s.id === shown.id) return;
                  setCurrent(s.id);
                  setArrivals((n) => n + 1);
                }}
              >
                {s.label}
              </button>
            ))}
          </nav>
          <div className="version">{`Versión ${info.version}`}</div>
        </aside>
        {/* Focusable, so that the keyboard can scroll a screen without controls. */}
        <main className="main" id="contenido" key={shown.id} ref={mainRef} tabIndex={0} aria-label={shown.label}>
          {shown.screen(info)}
        </main>
      </div>
      {liveRegion}
    </>
  );
}
