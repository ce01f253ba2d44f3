// First use: language, microphone test, speech engine, specialty and a first dictation;
// the last button stores that the user has been through it.
import { useEffect, useRef, useState } from 'react';
import { finishOnboarding, setSpecialty } from '../bridge/commands';
import { trackEngineStatus, trackMicrophoneTest } from '../bridge/trackers';
import type { Specialty } from '../bridge/types';
import { BrandMark } from '../components/BrandMark';
import { DictationTestCard } from '../components/DictationTestCard';
import { focusHeading } from '../components/focusHeading';
import { forwardAllowed, forwardLabel, microphoneConfirmed, stepState, stepTitles } from './wizardModel';
import { EngineStep, LanguageStep, MicrophoneStep, SpecialtyStep } from './WizardSteps';

export interface WelcomeWizardProps {
  appName: string;
  onDone: () => void;
  /** Says a text in the window's polite live region. */
  announce: (text: string) => void;
}

export function WelcomeWizard({ appName, onDone, announce }: WelcomeWizardProps) {
  const [step, setStep] = useState(0);
  const [specialty, setChosen] = useState<Specialty>('medicina');
  const engine = trackEngineStatus();
  const [micTest, startMicrophoneTest] = trackMicrophoneTest();
  const count = stepTitles.length;
  const confirmed = microphoneConfirmed(micTest);
  const stepText = `Paso ${step + 1} de ${count}: ${stepTitles[step]}`;

  // A new step is announced and its heading takes the focus; the first one is not.
  const bodyRef = useRef<HTMLElement>(null);
  const firstStep = useRef(true);
  useEffect(() => {
    if (firstStep.current) {
      firstStep.current = false;
      return;
    }
    focusHeading(bodyRef.current);
    announce(stepText);
  }, [step]);

  // The next step follows from the step the button was pressed on, whatever is shown
  // when a reply arrives.
  const forward = async (from: number) => {
    if (from === 3) {
      try {
        await setSpecialty(specialty);
      } catch {
        return;
      }
    }
    if (from < count - 1) {
      setStep(from + 1);
      return;
    }
    try {
      await finishOnboarding();
    } catch {
      return;
    }
    onDone();
  };

  return (
    <div className="welcome" data-view="main">
      <header className="welcome-head">
        <div className="brand-dark">
          <BrandMark className="brand-mark-dark" />
          {appName}
        </div>
        <div
          className="progress"
          role="progressbar"
          aria-label="Pasos de la bienvenida"
          aria-valuemin={1}
          aria-valuemax={count}
          aria-valuenow={step + 1}
          aria-valuetext={stepText}
        >
          {stepTitles.map((title, i) => (
            <div key={title} className="progress-step" data-state={stepState(i, step)}>
              <span className="progress-bar" />
              <span className="progress-label">{title}</span>
            </div>
          ))}
        </div>
      </header>
      <main className="welcome-body" ref={bodyRef} tabIndex={0} aria-label={stepTitles[step]}>
        {step === 0 ? <LanguageStep appName={appName} /> : null}
        {step === 1 ? <MicrophoneStep test={micTest} start={startMicrophoneTest} /> : null}
        {step === 2 ? <EngineStep appName={appName} engine={engine} /> : null}
        {step === 3 ? <SpecialtyStep chosen={specialty} choose={setChosen} /> : null}
        {step === 4 ? (
          <>
            <h1>Pruebe su primer dictado</h1>
            <DictationTestCard />
          </>
        ) : null}
      </main>
      <footer className="welcome-foot">
        <button
          type="button"
          className="btn btn-quiet"
          disabled={step === 0}
          onClick={() => setStep(step - 1)}
        >
          Atrás
        </button>
        <span className="hint">{`Paso ${step + 1} de ${count}`}</span>
        <button
          type="button"
          className="btn btn-primary"
          disabled={!forwardAllowed(step, engine)}
          onClick={() => void forward(step)}
        >
          {forwardLabel(step, confirmed)}
        </button>
      </footer>
    </div>
  );
}
