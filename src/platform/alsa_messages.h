// ALSA's own error lines ("ALSA lib confmisc.c:855:(parse_card) cannot find
// card '0'", eight of them for a machine without a sound card, on every
// attempt) would reach stderr when SDL opens its ALSA output.
#pragma once

// Gives ALSA an error handler that says nothing, when the library is there
// (SDL uses it); the sound device then reports a failure in one line of its own.
void SilenceAlsaMessages();
