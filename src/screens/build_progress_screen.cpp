/*
 * Paints the state of a running build directly on the screen and polls for its cancellation. Begin
 * clears the page and stores the sample number that StartBlocks prints later, so it has to come
 * first. Nothing is redrawn as a whole in between; old text goes by painting over it in colour 0.
 * TableVoice and CancelRequested also keep the display's events moving.
 */
#include "screens/build_progress_screen.h"


#include "platform/clock.h"
#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "ui/drawing.h"
#include "ui/graphics.h"

namespace {
// Kept in one place because TablesDone erases the line by drawing the same text again in colour 0.
constexpr const char* kTableText = "Making sample table for voice no.";
constexpr std::uint64_t kPumpIntervalMs = 10;
}  // namespace

void BuildProgressScreen::Begin(const std::string& file, int sample, const std::string& instrument) {
    sample_ = sample;
    voiceShown_ = false;
    ClearScreen();
    DrawScreenFrame(9);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(11);
    DrawFrame(0, 0, 639, 20, 9);
    OutTextXY(180, 8, "Building the instrument (or preview)..");
    OutTextXY(30, 120, "File : " + file);
    OutTextXY(30, 150, "Instrument name : " + instrument);
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(200, 200, kTableText);
    PumpEvents(false);
}

void BuildProgressScreen::EraseVoiceNumber() {
    // The box around the number is blanked only when a number stands there.
    if (!voiceShown_) return;
    SetFillStyle(SolidFill, 0);
    Bar(390, 198, 410, 214);
    voiceShown_ = false;
}

void BuildProgressScreen::TableVoice(int voice) {
    EraseVoiceNumber();
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawNumber3(392, 200, voice, 14);
    voiceShown_ = true;
    KeepDisplayLive();
}

void BuildProgressScreen::TablesDone() {
    EraseVoiceNumber();
    SetTextStyle(SmallFont, HorizDir, 4);
    // The colour is global drawing state, so it is put back after the erasing.
    const int saved = GetColor();
    SetColor(0);
    OutTextXY(200, 200, kTableText);
    SetColor(saved);
}

void BuildProgressScreen::StartBlocks(std::int32_t rate0, const std::string& noteText, long /*blocks*/) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(11);
    OutTextXY(30, 40, "Sample " + std::to_string(sample_));
    OutTextXY(30, 60, "Sampling rate = " + std::to_string(rate0) + " Hz");
    OutTextXY(30, 80, "Note - " + noteText);
    DrawFrame(20, 450, 224, 460, 9);
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(20, 440, "0%");
    OutTextXY(205, 440, "100%");
    PumpEvents(false);
}

// Equal left and right edges make a vertical line. An x of 0 lands at 22, two pixels inside the
// bar's frame at 20, and 200 lands at 222, two inside 224.
void BuildProgressScreen::ProgressMark(int x) { DrawFrame(x + 22, 452, x + 22, 458, 14); }

void BuildProgressScreen::KeepDisplayLive() {
    const std::uint64_t now = NowMs();
    // A scripted display is pumped at every call; otherwise calls within 10 ms of the last pump
    // return at once.
    if (CurrentDisplayKind() != DisplayKind::Scripted && now - lastPumpMs_ < kPumpIntervalMs) return;
    lastPumpMs_ = now;
    PumpEvents(false);
}

bool BuildProgressScreen::CancelRequested() {
    KeepDisplayLive();
    // A close request cancels as Esc does; the Esc it queued stays for the
    // screen that started the build, so that it leaves as well.
    if (CloseRequested()) return true;
    if (!KeyWaiting()) return false;
    // One key is taken per call, and any key other than Esc is dropped.
    return ReadKey() == kKeyEsc;
}
