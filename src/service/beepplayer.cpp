/*
 * Turns the program's WAVE resource into a WaveSound and gives out a player for it. parseWave
 * walks the RIFF chunks and beepSoundFile reads the bytes from the Qt resource. makeBeepPlayer
 * returns the ALSA player only where the build defines LUVA_HAVE_ALSA and the sound is valid;
 * otherwise it returns a player that does nothing. The ALSA player plays each sound on a worker
 * thread, and its destructor asks that thread to stop and waits for it.
 */
#include "service/beepplayer.h"

#include <QFile>
#include <QtEndian>

#include <atomic>
#include <thread>

#ifdef LUVA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace luva {

namespace {

quint32 le32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

class SilentPlayer : public BeepPlayer {
public:
    void play() override {}
};

#ifdef LUVA_HAVE_ALSA
// The library's own messages (no card, no server) would go to the terminal.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// Plays on a thread of its own through the default ALSA device (which is the sound
// server where one runs). The device is opened for each sound and closed after it.
class AlsaPlayer : public BeepPlayer {
public:
    explicit AlsaPlayer(WaveSound sound) : sound_(std::move(sound))
    {
        // The ALSA library keeps one error handler for the whole process; each player sets it
        // again.
        snd_lib_error_set_handler(quietAlsaErrors);
    }
    ~AlsaPlayer() override
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    void play() override
    {
        // A request while the previous sound still runs is dropped. A finished thread is joined
        // before a new one is assigned, because assigning to a joinable std::thread terminates the
        // program.
        if (playing_)
            return;
        if (thread_.joinable())
            thread_.join();
        playing_ = true;
        thread_ = std::thread([this] {
            run();
            playing_ = false;
        });
    }

private:
    void run()
    {
        snd_pcm_t* pcm = nullptr;
        // Opened without blocking so a device held by another program cannot hang us.
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
            return;
        // Two bytes per sample, since valid() demands 16 bits, so a stereo sound has 4-byte
        // frames.
        const int frameBytes = sound_.channels * 2;
        // Once the device is open it is switched back to blocking writes. The parameters ask for
        // 16-bit interleaved samples, with resampling allowed and a latency of 100000 µs.
        if (snd_pcm_nonblock(pcm, 0) < 0
            || snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                  unsigned(sound_.channels), unsigned(sound_.sampleRate), 1,
                                  100000) < 0) {
            snd_pcm_close(pcm);
            return;
        }
        const char* data = sound_.samples.constData();
        snd_pcm_uframes_t left = snd_pcm_uframes_t(sound_.samples.size() / frameBytes);
        // Frames go out in pieces of a twentieth of a second (2205 frames at 44100 Hz), and stop_
        // is checked between pieces.
        const snd_pcm_uframes_t chunk = snd_pcm_uframes_t(sound_.sampleRate / 20);
        while (left > 0 && !stop_) {
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm, data, std::min(left, chunk));
            if (n < 0) {
                // An underrun or suspend is recovered quietly and the piece is written again. An
                // error that cannot be recovered ends the sound.
                if (snd_pcm_recover(pcm, int(n), 1) < 0)
                    break;
                continue;
            }
            data += n * frameBytes;
            left -= snd_pcm_uframes_t(n);
        }
        // A stop drops the queued frames; a sound that finished is drained so that its tail is
        // still heard.
        if (stop_)
            snd_pcm_drop(pcm);
        else
            snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    }

    const WaveSound sound_;
    std::thread thread_;
    std::atomic<bool> playing_{false};
    std::atomic<bool> stop_{false};
};
#endif

} // namespace

WaveSound parseWave(const QByteArray& file)
{
    WaveSound wave;
    // Anything that does not start with RIFF and carry WAVE at offset 8 gives an empty, invalid
    // WaveSound.
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return {};
    bool pcm = false;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype size = le32(file, at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than remain makes the whole file invalid; it is not cut
        // short.
        if (size > file.size() - body)
            return {};
        if (id == "fmt " && size >= 16) {
            pcm = le16(file, body) == 1;
            wave.channels = le16(file, body + 2);
            wave.sampleRate = int(le32(file, body + 4));
            wave.bitsPerSample = le16(file, body + 14);
        } else if (id == "data") {
            wave.samples = file.mid(body, size);
        }
        // Chunks are padded to an even length: a 7-byte chunk at 12 puts the next chunk at 12 + 8
        // + 7 + 1 = 28.
        at = body + size + (size & 1);
    }
    // Format tag 1 means PCM. Without it the result is invalid, even when a data chunk was found.
    return pcm ? wave : WaveSound{};
}

QByteArray beepSoundFile()
{
    QFile file(QStringLiteral(":/pik"));
    // An unreadable resource gives an empty array, which parseWave turns into an invalid sound and
    // so into the silent player.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<BeepPlayer> makeBeepPlayer(WaveSound sound)
{
#ifdef LUVA_HAVE_ALSA
    if (sound.valid())
        return std::make_unique<AlsaPlayer>(std::move(sound));
#else
    (void)sound;
#endif
    return std::make_unique<SilentPlayer>();
}

} // namespace luva
