/*
 * Paints one voice's cell on the start screen and turns its settings into short badge texts.
 * DrawVoiceThumbnail takes the cell's corner from the VoiceGrid, clears the cell, draws the
 * waveform and lays the badges over it when the voice has harmonics. CellAt is the inverse of X0
 * and Y0 and uses the same pitches, so a change to the layout must reach all three. The parameters
 * are only read. The pen colour is put back at the end, while the text and fill styles stay as
 * last set.
 */
#include "screens/global/voice_thumbnail.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "params/voice_routines.h"
#include "screens/voice_wave.h"
#include "ui/drawing.h"
#include "ui/graphics.h"

namespace {

constexpr int kWaveColumns = 124;  // one period
// The filter and transform tags are written in the colour still set from the
// waveform, as the voice editor writes the same tags.
constexpr int kTagColour = 10;

void DrawText(int x, int y, const std::string& text, int colour) {
    SetColor(colour);
    OutTextXY(x, y, text);
}

void DrawBadge(int x1, int y1, int x2, int y2, int barColour, int textX, int textY, const std::string& text) {
    SetFillStyle(SolidFill, barColour);
    Bar(x1, y1, x2, y2);
    DrawText(textX, textY, text, 11);
}

void DrawWaveform(const InstrumentParams& p, int v, int x0, int y0, int h) {
    int amplitudes = 0;
    for (int k = 1; k <= SoundingHarmonicCount(p); ++k) amplitudes += p.Harmonics[v - 1][k - 1];
    // Scales the curve so that a sum equal to the whole amplitude total lands (h - 3) / 2 pixels
    // from the middle: 38.5 for h = 80, 18 for h = 39. A total of 0 draws a flat line, since
    // dividing by it is skipped below.
    const double scale = 2.0 * amplitudes / (h - 3);
    SetColor(10);
    int lastX = 0;
    int lastY = 0;
    for (int x = 0; x <= kWaveColumns; ++x) {
        const double value = scale == 0 ? 0 : VoiceWaveSum(VoiceWave(p, v), SoundingHarmonicCount(p), x, kWaveColumns) / scale;
        const int px = x0 + 2 + x;
        const int py = y0 + h / 2 + static_cast<int>(std::nearbyint(value));
        // RealDraw chooses between single dots and joined lines. Column 0 has no predecessor, so
        // in line mode it only records its point.
        if (gSettings.RealDraw == 0) {
            PutPixel(px, py, 10);
        } else if (x > 0) {
            Line(lastX, lastY, px, py);
        }
        lastX = px;
        lastY = py;
    }
}

void DrawBadges(const InstrumentParams& p, int v, int x0, int y0, int h) {
    const int i = v - 1;
    if (p.VoiceFilter[i][FilterBytes::kShape] != 0) {
        SetFillStyle(SolidFill, 4);
        Bar(x0 + 2, y0 + 3, x0 + 34, y0 + 14);
        DrawText(x0 + 3, y0 + 2, "Filter", kTagColour);
    }
    if (p.TransformType[i] == 1 || p.TransformType[i] == 2) {
        SetFillStyle(SolidFill, 4);
        Bar(x0 + 2, y0 + 3, x0 + 16, y0 + 14);
        DrawText(x0 + 3, y0 + 2, p.TransformType[i] == 1 ? "FM" : "TR", kTagColour);
    }
    DrawBadge(x0 + 97, y0 + 3, x0 + 126, y0 + 14, 1, x0 + 96, y0 + 2, VolumeBadgeText(p.VoiceVolume[i]));
    const double f = VoiceFrequency(p, p.VoiceDetune[i], gNoteFrequency);
    DrawBadge(x0 + 79, y0 + h - 14, x0 + 126, y0 + h - 4, 1, x0 + 81, y0 + h - 15, FrequencyBadgeText(f));
    const std::string flags = ModulationBadgeText(p, v);
    // Without modulation no bar is drawn, and the waveform stays visible in that corner.
    if (!flags.empty()) DrawBadge(x0 + 1, y0 + h - 11, x0 + 70, y0 + h - 1, 8, x0 + 3, y0 + h - 12, flags);
}

}  // namespace

int VoiceGrid::CellAt(int x, int y) const {
    const int pitchX = 128 + gap;
    const int pitchY = cellHeight + gap;
    // The outer bounds come first because a negative distance would give a negative remainder and
    // pass the gap test below. Both edges of a cell count as inside. With 16 voices the pitch is
    // 153, so x = 180 is 155 from the left: column 1, remainder 2, a hit.
    if (x < left || x > left + (columns - 1) * pitchX + 128) return -1;
    if (y < top || y > top + (rows - 1) * pitchY + cellHeight) return -1;
    if ((x - left) % pitchX > 128 || (y - top) % pitchY > cellHeight) return -1;
    return (y - top) / pitchY * columns + (x - left) / pitchX;
}

// The values follow the order of the struct's fields: columns, rows, cellHeight, gap, left, top. A
// count other than 32 gets the 16-voice grid.
VoiceGrid GridForVoiceCount(int voiceCount) {
    if (voiceCount == 32) return VoiceGrid{4, 8, 39, 15, 35, 10};
    return VoiceGrid{4, 4, 80, 25, 25, 25};
}

// The first place holds the sign, a blank for plus. A volume of -64 gives 6400 / 127 = 50 and one
// padding blank: "- 50%".
std::string VolumeBadgeText(int volume) {
    const int magnitude = std::abs(volume);
    const int percent = magnitude * 100 / 127;  // the integer part; -128 shows 100
    std::string s = volume < 0 ? "-" : " ";
    if (magnitude < 100) s += ' ';
    if (magnitude < 10) s += ' ';
    return s + std::to_string(percent) + "%";
}

std::string FrequencyBadgeText(double hz) {
    // In hundredths, so that a value such as 261.9999 reads 262.00.
    const long long cents = std::llround(std::fabs(hz) * 100);
    const long long whole = cents / 100;
    const long long fraction = cents % 100;
    std::string s = hz < 100 ? " " : "";
    s += std::to_string(whole) + ".";
    // Above 1000 Hz the last digit is cut off, not rounded: 1046.57 becomes 104657 hundredths,
    // then 1046 and 57 / 10 = 5.
    if (hz > 1000) {
        s += std::to_string(fraction / 10);
    } else {
        if (fraction < 10) s += '0';
        s += std::to_string(fraction);
    }
    return s + "Hz";
}

std::string ModulationBadgeText(const InstrumentParams& p, int v) {
    const int i = v - 1;
    const bool attackDepth = p.VoiceAttackDepth[i] != 0;
    const bool attack = p.VoiceAttack[i] != 0;
    const bool decay = p.VoiceDecay[i] != 0;
    const bool tremolo = p.VoiceTremolo[i][TremoloBytes::kDepth] != 0;
    const bool vibrato = p.VoiceVibrato[i][VibratoBytes::kDepth] != 0;
    // Read as a signed byte, so 255 counts as -1 and shows "Gd".
    const int glissando = static_cast<std::int8_t>(p.VoiceGlissando[i][GlissandoBytes::kAmount]);
    if (!attackDepth && !attack && !decay && !tremolo && !vibrato && glissando == 0) return "";
    // Each setting keeps its own place, with blanks when it is off, so a non-empty result has 12
    // characters. The first place is shared, and attack depth wins over attack.
    std::string s = attackDepth ? "Db " : attack ? "A  " : "   ";
    s += decay ? "D " : "  ";
    s += tremolo ? "T " : "  ";
    s += vibrato ? "V " : "  ";
    s += glissando > 0 ? "Gu " : glissando < 0 ? "Gd " : "   ";
    return s;
}

void DrawVoiceThumbnail(const InstrumentParams& p, const VoiceGrid& grid, int cell) {
    const int v = cell + 1;
    const int x0 = grid.X0(cell);
    const int y0 = grid.Y0(cell);
    const int h = grid.cellHeight;
    const int saved = GetColor();
    const bool sounding = VoiceHasHarmonics(p, v);

    DrawFrame(x0, y0, x0 + 128, y0 + h, 9);
    SetTextStyle(DefaultFont, HorizDir, 1);
    // The number stands in the gap under the cell and needs the larger font; the badge helpers set
    // no font, so the small one is chosen right after it.
    DrawNumber3(x0 + 48, y0 + h + 4, v, sounding ? 11 : 9);
    SetTextStyle(SmallFont, HorizDir, 4);
    SetFillStyle(SolidFill, 0);
    Bar(x0 + 1, y0 + 1, x0 + 127, y0 + h - 1);
    DrawWaveform(p, v, x0, y0, h);
    if (sounding) DrawBadges(p, v, x0, y0, h);
    SetColor(saved);
}
