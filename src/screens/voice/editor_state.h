// What the voice editor keeps while it is open: the voice being edited, the
// bar geometry of its panels, the plotted waveform and the hover states.
#pragma once

#include <array>
#include <cstdint>

#include "params/instrument_params.h"
#include "ui/controls.h"

// One bank of harmonics: the voice's own (carrier) bank or its modulator bank.
struct HarmonicBank {
    std::uint8_t* amplitudes = nullptr;  // 64 entries, harmonic k at k - 1
    std::int8_t* phases = nullptr;       // 64 entries, units of pi/128
    std::uint8_t* shape = nullptr;       // wave shape 0..7
    std::uint8_t* shapeParam = nullptr;  // parameter of the pulse shape
};

HarmonicBank CarrierBank(InstrumentParams& p, int voice);
HarmonicBank ModulatorBank(InstrumentParams& p, int voice);

// Column spacing of the bars and half width of their heads.
struct BarGeometry {
    int spacing = 20;
    int headHalfWidth = 8;
};
BarGeometry BarGeometryFor(int harmonicCount);

using PlottedWave = std::array<std::int16_t, 256>;

// For each of the glissando graph's 201 points: the row offset it was drawn
// at and the colour of the pixel it covers.
struct GlissandoMemory {
    std::array<int, 201> rowOffset{};
    std::array<int, 201> coveredColour{};
    void Reset() {
        rowOffset.fill(0);
        coveredColour.fill(9);
    }
};

// Which bank an editor edits, and what differs between the two editors.
enum class EditedBank { Carrier, Modulator };

struct VoiceEditorState {
    int voice = 1;  // 1..VoiceCount
    EditedBank edited = EditedBank::Carrier;
    HarmonicBank bank;
    int harmonicCount = 16;
    BarGeometry bars;
    PlottedWave editorWave{};  // pixel offsets from the centre line, one period
    bool redrawPending = false;
    HotControl hot;
    HotControl filterHover;     // the "Filter"/"Setup" button's own highlight
    HotControl transformHover;  // the "Transf. " button's
    GlissandoMemory glissando;
};

// Sets the state up for a full redraw of voice v: the edited bank of the
// voice, geometry from the current harmonic count, waveform and hover states
// cleared.
void ResetEditorState(VoiceEditorState& state, int voice, EditedBank edited = EditedBank::Carrier);
