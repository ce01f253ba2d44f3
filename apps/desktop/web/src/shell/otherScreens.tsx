// The screens of the sections that live in their own modules: recordings, dictionary,
// templates, the AI-use certificate, voice donation and privacy. Each entry takes the
// product name and version that the shell knows.
import type { ReactElement } from 'react';
import { CertificateScreen } from '../certificate/CertificateScreen';
import { DictionaryScreen } from '../dictionary/DictionaryScreen';
import { PrivacyScreen } from '../privacy/PrivacyScreen';
import { RecordingsScreen } from '../recordings/RecordingsScreen';
import { TemplatesScreen } from '../templates/TemplatesScreen';
import { VoiceDonationScreen } from '../voice/VoiceDonationScreen';
import type { AppInfoView } from './sections';

type OtherSection = 'grabaciones' | 'diccionario' | 'plantillas' | 'constancia' | 'voz' | 'privacidad';

export const otherScreens: Record<OtherSection, (info: AppInfoView) => ReactElement> = {
  grabaciones: () => <RecordingsScreen />,
  diccionario: () => <DictionaryScreen />,
  plantillas: () => <TemplatesScreen />,
  constancia: (info) => <CertificateScreen appName={info.name} version={info.version} />,
  voz: () => <VoiceDonationScreen />,
  privacidad: (info) => <PrivacyScreen appName={info.name} />,
};
