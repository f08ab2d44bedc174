// What a build is given and what it gives back: its settings, the progress
// and cancellation interface it reports to, and its result. The driver, the
// renderer and the progress displays share them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct Settings;

// Cores that builds running side by side may borrow for their voices: a
// build takes one for each helper thread it starts and gives it back when
// it ends. The batch that shares them puts in the cores it does not use.
class SpareCores {
public:
    explicit SpareCores(int cores = 0) : cores_(cores) {}
    // Takes one core; false when none is spare.
    bool Take() {
        int n = cores_.load(std::memory_order_relaxed);
        while (n > 0) {
            if (cores_.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) return true;
        }
        return false;
    }
    void Give(int n = 1) { cores_.fetch_add(n, std::memory_order_acq_rel); }
    int Count() const { return cores_.load(std::memory_order_acquire); }

private:
    std::atomic<int> cores_;
};

// What a build needs besides the parameter set.
struct BuildSettings {
    int SampleRateIndex = 5;   // entry of the sampling-rate table (R0)
    bool HighQuality = false;  // render at 2 x R0 and decimate
    bool WavOutput = true;     // 44-byte RIFF header, else a headerless .smp
    bool ConstDuration = false;
    bool UseFlats = true;      // spelling of the note on the progress screen
    double NoteFrequency = 261.63;  // F0, the caller sets it from the note
    // The most threads the build renders its voices on, its own included (1:
    // only the calling thread). Any count writes the same bytes.
    int Threads = 1;
    // Where set, the build starts a helper thread only for a core it takes
    // from here (whenever one is spare while it runs), and gives them back at
    // its end; where not, it starts Threads - 1 helpers at once.
    SpareCores* Spare = nullptr;
};

// Progress and cancellation, reported by the driver while it works. The
// default implementation shows nothing and never cancels.
class BuildProgress {
public:
    virtual ~BuildProgress() = default;
    // Before the tables are made: output name, sample number, instrument name.
    virtual void Begin(const std::string& /*file*/, int /*sample*/, const std::string& /*instrument*/) {}
    // "Making sample table for voice no." with the voice being built (1..32).
    virtual void TableVoice(int /*voice*/) {}
    // The voice's table is made: erase its number.
    virtual void TableVoiceDone(int /*voice*/) {}
    // All tables are made: erase the "Making sample table" text.
    virtual void TablesDone() {}
    // Rate, note text and the block count, once rendering starts.
    virtual void StartBlocks(std::int32_t /*rate0*/, const std::string& /*noteText*/, long /*blocks*/) {}
    // After block b of n.
    virtual void Block(long /*b*/, long /*n*/) {}
    // The progress mark x = 2 x (b / n x 100, rounded) moved: a tick at x + 22.
    virtual void ProgressMark(int /*x*/) {}
    // Polled once per block: true when the user asked to cancel (Esc).
    virtual bool CancelRequested() { return false; }
};

struct BuildResult {
    bool error = false;      // the output could not be created, written or post-processed
    bool cancelled = false;  // the user cancelled; the blocks so far were kept
    std::string message;     // what failed, for the command line
    long blocks = 0;         // N, the block count of the build
    long blocksRendered = 0; // blocks written (fewer than N when cancelled or failed)
    long samples = 0;        // samples in the file, the header not counted
    int peak = 0;            // P, the largest magnitude rendered (before post-processing)
};

// The build settings of the running program: from the configuration's
// settings and the note frequency of the current note.
BuildSettings BuildSettingsFrom(const Settings& settings, double noteFrequency);
