// The keyboard as the screens see it: a queue of key codes read one at a
// time. Printable characters arrive as typed; keys without a character
// arrive as 0 followed by their scan code (see key_codes.h).
#pragma once

// True when a key is waiting. Pumps the display's events first.
bool KeyPressed();

// True when a key is waiting, without pumping events (for long
// computations that pump the display at their own pace).
bool KeyWaiting();

// The next key code (0..255); waits (pumping events) until one arrives.
int ReadKey();

// Empties the keyboard buffer.
void FlushKeyboard();

// Queues one code, or an extended key as 0 + scan code. Used by the display
// backends, by the close request (which queues Esc) and by tests.
void PushKey(int code);
void PushExtendedKey(int scanCode);
