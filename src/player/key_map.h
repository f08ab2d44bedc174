// The player's keyboard: the 72 keys of the make-instrument keyboard and
// their MIDI notes.
//
// Key k (0..71) is note k + 3 of the program's numbering (C-1 .. B-6) and
// MIDI note 24 + k (the program's note n is MIDI note n + 21). MIDI notes
// below 24 or above 95 are ignored: they have no rendered key, and playing
// the nearest one would sound a wrong pitch.
#pragma once

inline constexpr int kPlayerKeys = 72;
inline constexpr int kFirstKeyNote = 3;       // program note of key 0 (C-1)
inline constexpr int kFirstKeyMidiNote = 24;  // MIDI note of key 0
inline constexpr int kLastKeyMidiNote = kFirstKeyMidiNote + kPlayerKeys - 1;  // 95, B-6

// The key of a MIDI note, or -1 when the note is outside the keyboard.
constexpr int KeyOfMidiNote(int midiNote) {
    return midiNote < kFirstKeyMidiNote || midiNote > kLastKeyMidiNote ? -1 : midiNote - kFirstKeyMidiNote;
}
constexpr int MidiNoteOfKey(int key) { return key + kFirstKeyMidiNote; }
// The program's note number (as the command line takes it) of a key.
constexpr int NoteOfKey(int key) { return key + kFirstKeyNote; }
// The key of a program note, or -1 outside the keyboard.
constexpr int KeyOfNote(int note) {
    return note < kFirstKeyNote || note >= kFirstKeyNote + kPlayerKeys ? -1 : note - kFirstKeyNote;
}
