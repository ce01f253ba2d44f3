// Thin wrappers of the commands that several screens call. Each returns invoke's
// promise unchanged: the caller handles the rejection text itself.
import { invoke } from './native';
import type { Settings, Specialty, Template, UserEntry, VoiceCommandEntry } from './types';

export const getTemplates = () => invoke<Template[]>('get_templates');
export const saveTemplates = (templates: Template[]) =>
  invoke<Template[]>('save_templates', { templates });
export const voiceCommands = () => invoke<VoiceCommandEntry[]>('voice_commands');
export const getSettings = () => invoke<Settings>('get_settings');
export const setSpecialty = (specialty: Specialty) => invoke<null>('set_specialty', { specialty });
export const finishOnboarding = () => invoke<null>('finish_onboarding');
export const getDictionary = () => invoke<UserEntry[]>('get_dictionary');
export const saveDictionary = (entries: UserEntry[]) =>
  invoke<UserEntry[]>('save_dictionary', { entries });
export const parseDictionary = (text: string) => invoke<UserEntry[]>('parse_dictionary', { text });
export const dictionaryText = (entries: UserEntry[]) =>
  invoke<string>('dictionary_text', { entries });
