// The screens of the sections that live in their own modules: recordings, dictionary,
// templates, the AI-use certificate, voice donation and privacy. Each entry takes the
// product name and version that the shell knows.
import type { ReactElement } from 'react';
import type { AppInfoView } from './sections';

type OtherSection = 'grabaciones' | 'diccionario' | 'plantillas' | 'constancia' | 'voz' | 'privacidad';

function Pending({ title }: { title: string }) {
  return <h1>{title}</h1>;
}

export const otherScreens: Record<OtherSection, (info: AppInfoView) => ReactElement> = {
  grabaciones: () => <Pending title="Grabaciones" />,
  diccionario: () => <Pending title="Diccionario" />,
  plantillas: () => <Pending title="Plantillas" />,
  constancia: () => <Pending title="Constancia de IA" />,
  voz: () => <Pending title="Done su voz" />,
  privacidad: () => <Pending title="Privacidad" />,
};
