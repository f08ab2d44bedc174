#include "screens/voice/voice_editor.h"

#include "screens/screen_state.h"

// Until the editor exists, opening a voice drops the mark and leaves at once.
int EditVoice() {
    MarkedVoice = 0;
    return 0;
}
