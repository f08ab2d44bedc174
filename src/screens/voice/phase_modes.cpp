/*
 * Two modal previews change the phases of a voice's harmonics as the mouse moves up and down. Both
 * take the pointer over in EnterMode, poll until a key or button ends the loop, and give it back
 * in LeaveMode, so the loops must be left by break and not by return. PhaseShift previews without
 * touching the bank and adds shift times k at the end. PhaseOffset writes the bank during the
 * preview, before each RedrawWaveform, and works from a copy of the original phases.
 */
#include "screens/voice/phase_modes.h"

#include <algorithm>
#include <array>

#include "params/settings.h"
#include "platform/key_codes.h"
#include "platform/pointer.h"
#include "screens/voice/harmonic_panels.h"
#include "screens/voice/waveform_view.h"
#include "synth/rounding.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/screen_loop.h"

namespace {

constexpr int kCentreRow = 120;

bool AllSilent(const VoiceEditorState& s) {
    for (int k = 1; k <= s.harmonicCount; ++k) {
        if (s.bank.amplitudes[k - 1] != 0) return false;
    }
    return true;
}

// The remainder of a negative number is negative or zero in C++, so 256 is added: -1 becomes 255.
int Wrap256(int x) { return ((x % 256) + 256) % 256; }

// Clears the panels the mode previews in and takes over the pointer: placed
// at (128,128) and confined to (0,0)-(256,256).
void EnterMode(const VoiceEditorState& s) {
    ClearPhasePanelInside(s);
    DrawPhaseCentreDots(s);
    DrawPhaseDigits(s);
    ClearWaveformBox();
    HideMouse();
    SetMousePosition(128, 128);
    SetMouseWindow(0, 0, 256, 256);
}

void LeaveMode() {
    SetMouseWindow(0, 0, 639, 479);
    ShowMouse();
}

// The pointer's row as an amount -128..127.
int RowAmount(int mouseY) { return std::min(mouseY, 255) - 128; }

// The preview heads of the phase panel, each erased before it moves.
class PreviewHeads {
public:
    explicit PreviewHeads(const VoiceEditorState& s) : state_(s) {}
    void Move(int k, int offset) {
        const int colour = offset == 30 ? 2 : 10;
        // A head never drawn yet has nothing to erase: its old place is the new one.
        const int old = drawn_[k - 1] ? offsets_[k - 1] : offset;
        MovePhaseHead(state_, k, old, offset, colour);
        offsets_[k - 1] = offset;
        drawn_[k - 1] = true;
    }

private:
    const VoiceEditorState& state_;
    std::array<int, kMaxHarmonics> offsets_{};
    std::array<bool, kMaxHarmonics> drawn_{};
};

// What ended a mode's loop.
enum class ModeEnd { None, Cancel, Accept };

ModeEnd PollModeEnd(const PointerState& pointer) {
    const ScreenKey key = PollScreenKey();
    if (key.Is(kKeyEsc)) return ModeEnd::Cancel;
    if (key.Is(kKeyEnter) || (pointer.buttons & 7u) != 0) return ModeEnd::Accept;
    return ModeEnd::None;
}

void SlideCurve(const PlottedWave& wave, int oldShift, int shift) {
    for (int q = 0; q < 256; ++q) {
        PutPixel(q + 15, wave[Wrap256(q + oldShift)] + kCentreRow, 0);
        PutPixel(q + 15, wave[Wrap256(q + shift)] + kCentreRow, 11);
    }
}

}  // namespace

// Takes sums outside a byte, since it wraps them first: 200 and -56 both become 72, which gives 60
// - 17 = 43. Phase 0 gives the centre, 30.
int PreviewPhaseOffset(int phase) { return 60 - RoundToInt(Wrap256(phase + 128) * 60.0 / 256.0); }

void PhaseShift(VoiceEditorState& s) {
    if (AllSilent(s)) return;
    EnterMode(s);
    PreviewHeads heads(s);
    // The pointer starts on the row of shift 0: the curve and the heads
    // appear once it leaves that row.
    int shown = 0;
    int shift = 0;
    while (true) {
        const PointerState pointer = ReadPointer();
        const int next = RowAmount(pointer.y);
        if (next != shown) {
            SlideCurve(s.editorWave, shown, next);
            for (int k = 1; k <= s.harmonicCount; ++k) {
                const bool silent = s.bank.amplitudes[k - 1] == 0;
                heads.Move(k, silent ? 30 : PreviewPhaseOffset(next * k + s.bank.phases[k - 1]));
            }
            shown = next;
        }
        const ModeEnd end = PollModeEnd(pointer);
        if (end == ModeEnd::Cancel) break;
        if (end == ModeEnd::Accept) {
            shift = next;
            break;
        }
    }
    // A button that accepted must not reach the controls under the pointer.
    WaitForButtonsUp();
    LeaveMode();
    for (int k = 1; k <= s.harmonicCount; ++k) {
        // A full turn is 256, so moving the curve by shift points turns harmonic k by k times as
        // much: a shift of 64 adds 64 to harmonic 1, 128 to harmonic 2 and a whole turn to
        // harmonic 4. After Cancel the shift is 0, but the phases of silent harmonics are still
        // zeroed.
        const int phase = s.bank.amplitudes[k - 1] == 0 ? 0 : s.bank.phases[k - 1] + shift * k;
        s.bank.phases[k - 1] = static_cast<std::int8_t>(phase & 0xFF);
    }
}

void PhaseOffset(VoiceEditorState& s) {
    if (AllSilent(s)) return;
    const std::uint8_t realDraw = gSettings.RealDraw;
    std::array<std::int8_t, kMaxHarmonics> original{};
    std::copy(s.bank.phases, s.bank.phases + kMaxHarmonics, original.begin());
    EnterMode(s);
    // Changed for the preview only; the saved value goes back whichever way the loop ends.
    gSettings.RealDraw = 0;
    PreviewHeads heads(s);
    // Differs from the amount 0 of the starting row, so the preview is drawn without waiting for a
    // movement.
    int shown = -128;
    int offset = 0;
    auto apply = [&](int o) {
        for (int k = 1; k <= s.harmonicCount; ++k) {
            // Adding to the original rather than to the bank keeps successive steps from piling
            // up.
            s.bank.phases[k - 1] = static_cast<std::int8_t>((o + original[k - 1]) & 0xFF);
        }
    };
    while (true) {
        const PointerState pointer = ReadPointer();
        const int next = RowAmount(pointer.y);
        if (next != shown) {
            apply(next);
            for (int k = 1; k <= s.harmonicCount; ++k) {
                const bool silent = s.bank.amplitudes[k - 1] == 0;
                heads.Move(k, silent ? 30 : PreviewPhaseOffset(s.bank.phases[k - 1]));
            }
            RedrawWaveform(s, false, false);
            shown = next;
        }
        const ModeEnd end = PollModeEnd(pointer);
        if (end == ModeEnd::Cancel) break;
        if (end == ModeEnd::Accept) {
            offset = next;
            break;
        }
    }
    WaitForButtonsUp();
    gSettings.RealDraw = realDraw;
    LeaveMode();
    // After Cancel the offset is still 0, which restores the original phases before the silent
    // ones are zeroed below.
    apply(offset);
    for (int k = 1; k <= s.harmonicCount; ++k) {
        if (s.bank.amplitudes[k - 1] == 0) s.bank.phases[k - 1] = 0;
    }
}
