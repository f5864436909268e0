#pragma once
// The board's beep: the program's own WAVE sound, kept in memory and played without
// waiting for it. A request while the sound still plays is dropped. A machine with no
// sound device plays nothing and says nothing.
#include <QByteArray>

#include <memory>

namespace luva {

// A PCM WAVE file taken apart.
struct WaveSound {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    QByteArray samples; // the data chunk
    bool valid() const { return channels > 0 && sampleRate > 0 && bitsPerSample == 16 && !samples.isEmpty(); }
};
// The format chunk and the data chunk of a RIFF WAVE file (PCM only); invalid otherwise.
WaveSound parseWave(const QByteArray& file);

// The beep delivered with the program, a RIFF WAVE file.
QByteArray beepSoundFile();

class BeepPlayer {
public:
    virtual ~BeepPlayer() = default;
    // Starts the sound and returns at once; nothing happens while it still plays.
    virtual void play() = 0;
};

// The player of the machine's default sound output for this sound (silent where the
// program was built without sound output or the sound is not valid).
std::unique_ptr<BeepPlayer> makeBeepPlayer(WaveSound sound);

} // namespace luva
