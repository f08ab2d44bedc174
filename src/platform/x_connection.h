// Xlib's handler for a lost display connection.
#pragma once

// Replaces Xlib's handler (which exits from inside the failed call) by
// onLost, called in the thread whose call failed; onLost may leave the call
// with a long jump. When it returns, Xlib ends the program. Does nothing
// without Xlib.
void HandleLostXConnection(void (*onLost)());
