/*
 * Holds the whole help text as one constant and writes it to a stream the caller chooses. Nothing
 * in it is computed: limits, defaults and option names are typed out, so the text stays true only
 * if it is changed together with the code that reads the options. The version line is a separate
 * constant in the header, and the first line here names the version again.
 */
#include "shell/option_help.h"

namespace {

// A raw string, so line breaks, indentation, quotes and backslashes are printed as they stand, and
// a closing parenthesis directly followed by a quote would end it early. Several numbers repeat
// constants: 16 to 8192 and 1 to 256 are the bounds in options.cpp, the defaults 256 and 32 stand
// in options.h, and C-1 to B-6 are notes 3 to 74 in key_list.h. The file names follow KeyNumber:
// C-2 is note 15 and gives key 12, so C-2..C-6/3 starts with 12, 15, 18. MIDI 24 to 95 are the
// same 72 keys.
const char* const kHelp = R"(kavrilon - an instrument designer and renderer (Orvella 2.1)

Usage:
  kavrilon [OPTIONS] [file1.kvx [file2 [note [-smprate]]]]
  kavrilon --play [OPTIONS] file.kvx [-smprate]

  kavrilon                   opens the interactive program
  kavrilon file1.kvx         opens file1.kvx first
  kavrilon file1 file2 [note [-smprate]]
                             renders file1 (or file1.kvx) into file2, its
                             extension replaced by .wav (or .smp)
  kavrilon "dir/*.kvx" [outdir [note [-smprate]]]
                             renders every file the wildcard matches into
                             outdir (created when missing), in name order;
                             quote the wildcard so that the shell keeps it
  kavrilon ?                 shows the usage screen (also /? and -?)

  note       C-4, Ab3, C#5, ...: a letter, an accidental ('-', '#' or 'b')
             and an octave from 1 to 6; without it the file's own note
  -smprate   the sampling rate for this run: -1 11025, -2 16744, -3 22050,
             -4 33488, -5 44100, -6 48000, -7 64000, -8 66976, -9 88200,
             -: 96000 Hz ('/' works as well as '-')

Options (anywhere on the line; "--" ends them):
  --help           shows this text
  --version        shows the program's name and version
  --quiet          no closing screen and no progress line; only failures
                   are written, on stderr
  --jobs N, -jN    renders up to N files at once, a file's voices on the
                   cores the other files leave free (default: one per
                   processor core the program may use; 1 renders one
                   after another on one thread, showing each build's own
                   progress)
  --keys LIST      renders one file per note instead of one: notes as
                   above, comma-separated, with ranges LOW..HIGH and steps
                   LOW..HIGH/STEP in semitones, e.g. C-2..C-6/3,A-6 (notes
                   C-1 to B-6). Each file is named with its key number
                   (note - 3): out15.wav, out18.wav, ...; a wildcard batch
                   renders every instrument at every note; the note
                   argument is then not rendered
  --sfz            with --keys of several notes, also writes NAME.sfz
                   beside the samples (.wav output only)
  --sf2            with --keys of several notes, also writes NAME.sf2, a
                   SoundFont holding the samples

The live keyboard (MIDI notes play the instrument as it stands on screen;
not with a render):
  --play           no window: plays file.kvx from MIDI until Ctrl-C,
                   SIGTERM or SIGHUP (status 0), reloading it whenever it
                   changes on disk; -smprate chooses the rate; plays
                   through ALSA's default device ($KAVRILON_ALSA_PCM)
  --jack           sound to JACK and MIDI from JACK (client "kavrilon",
                   ports out and midi_in) instead of the desktop's audio
                   and the ALSA sequencer
  --midi-in PORT   connects only to MIDI sources whose name contains PORT;
                   none opens no MIDI (default: every source, and those
                   that appear later)
  --audio-buffer FRAMES
                   the live sound's buffer (the ALSA period of --play),
                   16 to 8192 (default 256)
  --polyphony N    notes at once, 1 to 256 (default 32); one more replaces
                   the oldest
  Velocity scales the level by (velocity/127)^2; notes below C-1 or above
  B-6 (MIDI 24 to 95) are ignored.

Files:
  configuration    $XDG_CONFIG_HOME/kavrilon/kavrilon.cfg
                   (default ~/.config/kavrilon/); rendering from the
                   command line never writes it
  help file        share/kavrilon/kavrilon.hlp beside the program's bin/
  live module      lib/kavrilon/kavrilon-live.so beside the program's bin/
  recovery copies  $XDG_STATE_HOME/kavrilon/ (default ~/.local/state/kavrilon/)
  temporary files  $XDG_RUNTIME_DIR/kavrilon/, else ~/.cache/kavrilon/tmp/
  KAVRILON_HOME    puts all of these into one directory

Ctrl-C cancels the running builds: each keeps what it rendered and is
finished into a playable file; no new build starts.
SIGTERM, SIGHUP, SIGQUIT and SIGPIPE cancel the same way; a second signal
while the files are finished ends the program at once.

Exit status:
  0      everything asked for was rendered, or the interactive program
         ended
  1      a parameter file could not be loaded or an output not be written
         (or this text: "write error"); or the interactive program found
         no display for its window; or --play opened no sound output
  2      an unknown option or a bad option value, or --sfz for sample
         names holding "=", "<", ">" or a control character; nothing was
         rendered
  128+n  signal n (130 for Ctrl-C) cut the render short; the files written
         are playable, but shorter than asked for

See kavrilon(1) for more.
)";

}  // namespace

// Writes the text in one piece; it already ends with a line break, so the caller adds none. A
// failed write shows only in the state of the stream, and with a buffered stream perhaps not
// before it is flushed, so a caller that reports "write error" has to flush and then test the
// stream.
void WriteOptionHelp(std::ostream& out) { out << kHelp; }
