/*
 * Turns a pointer position into a voice number and a held button into flag changes, with the
 * caller's press struct carrying the state from pass to pass.
 */
#include "ui/voice_switch_grid.h"

int VoiceSwitchCellAt(const VoiceSwitchGridSpec& g, int voiceCount, int x, int y) {
    const int bottom = voiceCount > 16 ? g.bottom32 : g.bottom16;
    if (x < g.x0 || x > g.right || y < g.y0 || y > bottom) return 0;
    const int dx = x - g.x0;
    const int dy = y - g.y0;
    if (dx % g.pitchX > g.cellWidth || dy % g.pitchY > g.cellHeight) return 0;
    // With pitches of 20 across and 30 down, dx 45 and dy 35 give 1 x 8 + 2 + 1 = 11.
    const int voice = dy / g.pitchY * 8 + dx / g.pitchX + 1;
    return voice <= voiceCount ? voice : 0;
}

int VoiceSwitchGrid(const VoiceSwitchGridSpec& g, int voiceCount, const PointerState& p,
                    VoiceSwitchGridPress& press, const std::function<bool(int voice)>& flagOf,
                    const std::function<void(int voice, bool on)>& setFlag) {
    const int bottom = voiceCount > 16 ? g.bottom32 : g.bottom16;
    const bool inArea = p.x >= g.x0 && p.x <= g.right && p.y >= g.y0 && p.y <= bottom;
    if (!AnyButton(p) || !inArea) {
        press.lastVoice = 0;
        return 0;
    }
    const int voice = VoiceSwitchCellAt(g, voiceCount, p.x, p.y);
    // A gap between cells leaves lastVoice alone, so a drag across it keeps its value; resting on
    // one cell does not flip it again.
    if (voice == 0 || voice == press.lastVoice) return 0;
    if (press.lastVoice == 0) press.value = !flagOf(voice);
    const bool on = RightButton(p) ? true : press.value;
    press.lastVoice = voice;
    setFlag(voice, on);
    return voice;
}
