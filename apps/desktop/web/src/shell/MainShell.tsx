// The main window's root: the welcome wizard on first use, afterwards the sidebar with
// the sections and the screen of the current one.
import { useEffect, useState } from 'react';
import { getSettings } from '../bridge/commands';
import { invoke } from '../bridge/native';
import { isObject, textField } from '../bridge/types';
import { BrandMark } from '../components/BrandMark';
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

  if (!start) return null;
  if (!start.onboarded) {
    return (
      <WelcomeWizard
        appName={info.name}
        onDone={() => setStart((s) => (s ? { ...s, onboarded: true } : s))}
      />
    );
  }

  const entries = sidebarSections(start.voiceDonation);
  const shown = entries.find((s) => s.id === current) ?? entries[0];
  return (
    <div className="shell" data-view="main">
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
              onClick={() => setCurrent(s.id)}
            >
              {s.label}
            </button>
          ))}
        </nav>
        <div className="version">{`Versión ${info.version}`}</div>
      </aside>
      <main className="main" key={shown.id}>
        {shown.screen(info)}
      </main>
    </div>
  );
}
