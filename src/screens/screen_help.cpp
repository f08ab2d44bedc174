/*
 * Runs the help viewer, then drops leftover keys before the calling screen resumes.
 */
#include "screens/screen_help.h"

#include "help/help_viewer.h"
#include "platform/keyboard.h"

void OpenScreenHelp(int topic) {
    ShowHelp(topic, 0);
    FlushKeyboard();
}
