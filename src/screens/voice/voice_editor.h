// The editor of one voice.
#pragma once

// Edits voice CurrentVoice and returns the next code: another voice number
// when the user steps to the previous or next voice, 0 when the editor is left.
int EditVoice();
