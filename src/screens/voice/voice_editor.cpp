#include "screens/voice/voice_editor.h"

#include "screens/voice/voice_editor_screen.h"

int EditVoice() { return VoiceEditor(); }
