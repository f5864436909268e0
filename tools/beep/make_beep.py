#!/usr/bin/env python3
"""Writes the board's beep: a RIFF WAVE, PCM, 2 channels, 48000 samples per second,
16 bits, 354268 bytes of sound data (88567 frames, about 1.85 s).

A short two-pip chime of 1760 Hz with its octave below, each pip with a soft attack
and an exponential decay, then silence to the end. Deterministic: running it again
gives the same bytes.

    python3 tools/beep/make_beep.py tools/beep/pik.wav
"""
import math
import struct
import sys

RATE = 48000
CHANNELS = 2
BITS = 16
FRAMES = 88567  # 354268 bytes of sound data
PIPS = (0.0, 0.32)  # start of each pip, seconds
PIP_LENGTH = 0.9    # seconds until a pip has died away
ATTACK = 0.004
DECAY = 0.12        # time constant of the decay, seconds
PEAK = 0.6 * 32767


def sample(t):
    value = 0.0
    for start in PIPS:
        u = t - start
        if u < 0.0 or u >= PIP_LENGTH:
            continue
        envelope = min(1.0, u / ATTACK) * math.exp(-u / DECAY)
        value += envelope * (0.75 * math.sin(2 * math.pi * 1760 * u)
                             + 0.25 * math.sin(2 * math.pi * 880 * u))
    return max(-32768, min(32767, int(round(value * PEAK))))


def main(path):
    data = bytearray()
    for n in range(FRAMES):
        s = sample(n / RATE)
        data += struct.pack('<hh', s, s)
    block = CHANNELS * BITS // 8
    fmt = struct.pack('<HHIIHH', 1, CHANNELS, RATE, RATE * block, block, BITS)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt \
        + b'data' + struct.pack('<I', len(data)) + bytes(data)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'pik.wav')
