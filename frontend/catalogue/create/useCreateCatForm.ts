// The create-cat dialog's fields. Closing keeps them for the next opening; only a success resets.

import { useCallback, useState } from 'react';

export type CreateCatMode = 'traits' | 'upload';

export type TraitField = 'breed' | 'face' | 'body' | 'fur_color' | 'fur_length' | 'fur_texture';

export interface TraitChoice {
  preset: string;
  custom: string;
}

export interface CreateCatFields {
  mode: CreateCatMode;
  name: string;
  traits: Record<TraitField, TraitChoice>;
  artStyle: string;
  note: string;
  photo: File | null;
  background: string;
}

export const defaultCreateCatFields = (): CreateCatFields => ({
  mode: 'traits',
  name: '',
  traits: {
    breed: { preset: 'british_shorthair', custom: '' },
    face: { preset: 'round', custom: '' },
    body: { preset: 'fluffy', custom: '' },
    fur_color: { preset: 'orange', custom: '' },
    fur_length: { preset: 'short', custom: '' },
    fur_texture: { preset: 'fluffy', custom: '' },
  },
  artStyle: 'anime',
  note: '',
  photo: null,
  background: '',
});

export function useCreateCatForm() {
  const [fields, setFields] = useState<CreateCatFields>(defaultCreateCatFields);
  const set = useCallback(<K extends keyof CreateCatFields>(key: K, value: CreateCatFields[K]) => {
    setFields((f) => ({ ...f, [key]: value }));
  }, []);
  const setTrait = useCallback((field: TraitField, change: Partial<TraitChoice>) => {
    setFields((f) => ({ ...f, traits: { ...f.traits, [field]: { ...f.traits[field], ...change } } }));
  }, []);
  const reset = useCallback(() => setFields(defaultCreateCatFields()), []);
  return { fields, set, setTrait, reset };
}
