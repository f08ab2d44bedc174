/*
 * Sets up the shared voice editor for the carrier bank, with TransformScreen as the screen it can
 * open.
 */
#include "screens/voice/voice_editor.h"

#include "screens/voice/transform_screen.h"

const VoiceEditorConfig kCarrierEditor{EditedBank::Carrier, "Edit voice no.", 4, 160, 454,
                                       {7, 17, 23, ToggleLabel::Preview}, TransformScreen};

int VoiceEditor() { return RunVoiceEditor(kCarrierEditor); }

int EditVoice() { return VoiceEditor(); }
