// The main window's sections in sidebar order, and the screen each one shows.
import type { ReactElement } from 'react';
import { HomeScreen } from '../screens/home/HomeScreen';
import { SettingsScreen } from '../screens/settings/SettingsScreen';
import { VoiceCommandsScreen } from '../screens/voiceCommands/VoiceCommandsScreen';
import { otherScreens } from './otherScreens';

export type SectionId =
  | 'inicio'
  | 'grabaciones'
  | 'diccionario'
  | 'plantillas'
  | 'comandos'
  | 'constancia'
  | 'ajustes'
  | 'voz'
  | 'privacidad';

export interface AppInfoView {
  name: string;
  version: string;
}

export interface Section {
  id: SectionId;
  label: string;
  onlyForDonors: boolean;
  screen(info: AppInfoView): ReactElement;
}

export const sections: readonly Section[] = [
  { id: 'inicio', label: 'Inicio', onlyForDonors: false, screen: () => <HomeScreen /> },
  { id: 'grabaciones', label: 'Grabaciones', onlyForDonors: false, screen: otherScreens.grabaciones },
  { id: 'diccionario', label: 'Diccionario', onlyForDonors: false, screen: otherScreens.diccionario },
  { id: 'plantillas', label: 'Plantillas', onlyForDonors: false, screen: otherScreens.plantillas },
  { id: 'comandos', label: 'Comandos de voz', onlyForDonors: false, screen: () => <VoiceCommandsScreen /> },
  { id: 'constancia', label: 'Constancia de IA', onlyForDonors: false, screen: otherScreens.constancia },
  { id: 'ajustes', label: 'Ajustes', onlyForDonors: false, screen: () => <SettingsScreen /> },
  { id: 'voz', label: 'Done su voz', onlyForDonors: true, screen: otherScreens.voz },
  { id: 'privacidad', label: 'Privacidad', onlyForDonors: false, screen: otherScreens.privacidad },
];

/** The sidebar's entries: "Done su voz" only for a user who once donated. */
export function sidebarSections(voiceDonation: boolean): Section[] {
  return sections.filter((s) => voiceDonation || !s.onlyForDonors);
}
