// Generates the saver's two looping sounds:
//   drone.wav   wave 113, PCM mono 22050 Hz 16-bit, 28317 samples (1.28 s):
//               a loud steady drone on 27.25 Hz and its harmonics, near full scale
//   rumble.wav  wave 114, PCM mono 22050 Hz 8-bit unsigned, 93858 samples (4.26 s):
//               a quieter rumble of band-limited noise below 200 Hz, swelling and
//               fading unevenly
// Both are built from partials that complete a whole number of cycles over the
// sound's length, and every slow envelope does too, so the last sample runs
// into the first exactly as any sample runs into the next: the loop has no seam.
// The random phases and the dither come from fixed seeds: same files every run.
#include "bmp.h"
#include "wav.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const uint32_t kSampleRate = 22050;
const size_t kDroneSamples = 28317;
const size_t kRumbleSamples = 93858;

// One partial: `cycles` whole periods over the loop, starting at `phase`
// (a fraction of a period in units of 1/length).
struct Partial {
    uint32_t cycles;
    double amplitude;
    uint32_t phase;
};

// Uniform in [0, 1) from the raw generator; the standard distributions differ
// between library implementations, the raw mt19937 sequence does not.
double NextUnit(std::mt19937& random) {
    return double(random()) / 4294967296.0;
}

// Sums the partials over one loop of `length` samples. The phase of each
// partial advances by an exact integer step, so every sample is read from one
// cosine table and no rounding drifts across the loop.
std::vector<double> SumPartials(size_t length, const std::vector<Partial>& partials) {
    std::vector<double> table(length);
    const double pi = std::acos(-1.0);
    for (size_t m = 0; m < length; ++m)
        table[m] = std::cos(2.0 * pi * double(m) / double(length));
    std::vector<double> signal(length, 0.0);
    for (const Partial& p : partials) {
        size_t step = p.cycles % length;
        size_t index = p.phase % length;
        for (size_t n = 0; n < length; ++n) {
            signal[n] += p.amplitude * table[index];
            index += step;
            if (index >= length)
                index -= length;
        }
    }
    return signal;
}

// Slow loudness changes: a sum of cosines with whole cycles over the loop.
std::vector<double> Envelope(size_t length, double base, const std::vector<Partial>& swells) {
    std::vector<double> envelope = SumPartials(length, swells);
    for (double& e : envelope)
        e += base;
    return envelope;
}

void ScaleToPeak(std::vector<double>& signal, double peak) {
    double largest = 0.0;
    for (double s : signal)
        largest = std::fmax(largest, std::fabs(s));
    for (double& s : signal)
        s *= peak / largest;
}

// Triangular dither of one step keeps the quantisation error a steady hiss
// instead of distortion that follows the signal.
std::vector<long> Quantize(const std::vector<double>& signal, double fullScale, long lowest,
                           long highest, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<long> out(signal.size());
    for (size_t n = 0; n < signal.size(); ++n) {
        double dither = NextUnit(random) - NextUnit(random);
        long v = std::lround(signal[n] * fullScale + dither);
        out[n] = v < lowest ? lowest : v > highest ? highest : v;
    }
    return out;
}

// The drone: harmonics of 35 cycles per loop (27.25 Hz), the first two the
// strongest, each with faint neighbours one cycle away that make it breathe
// once per loop, over a soft bed of noise partials between 20 and 330 Hz.
std::vector<uint8_t> MakeDrone() {
    const uint32_t fundamental = 35;
    const double harmonics[] = {1.0,  0.86, 0.30, 0.36,  0.13,  0.15,  0.06,
                                0.07, 0.03, 0.03, 0.016, 0.014, 0.008, 0.006};
    std::mt19937 random(0x4B454C54u);
    std::vector<Partial> partials;
    uint32_t h = 1;
    for (double a : harmonics) {
        uint32_t cycles = fundamental * h++;
        auto phase = [&] { return uint32_t(NextUnit(random) * kDroneSamples); };
        partials.push_back({cycles, a, phase()});
        partials.push_back({cycles - 1, a * 0.05, phase()});
        partials.push_back({cycles + 1, a * 0.04, phase()});
    }
    const double binHz = double(kSampleRate) / double(kDroneSamples);
    for (uint32_t k = uint32_t(20.0 / binHz); k * binHz < 330.0; ++k) {
        double hz = k * binHz;
        double amplitude = 0.012 * std::sqrt(30.0 / hz) * (0.5 + NextUnit(random));
        partials.push_back({k, amplitude, uint32_t(NextUnit(random) * kDroneSamples)});
    }
    std::vector<double> signal = SumPartials(kDroneSamples, partials);
    ScaleToPeak(signal, 0.93);
    std::vector<long> samples = Quantize(signal, 32767.0, -32768, 32767, 113);
    std::vector<uint8_t> data;
    for (long s : samples) {
        data.push_back(uint8_t(uint16_t(int16_t(s)) & 0xFF));
        data.push_back(uint8_t(uint16_t(int16_t(s)) >> 8));
    }
    return data;
}

// The rumble: noise partials from 14 to 320 Hz, loudest around 35 to 70 Hz
// and falling steeply above 100 Hz, under an envelope of three slow swells
// (1, 3 and 7 per loop) so its loudness wanders between about a tenth and
// the whole of its peak.
std::vector<uint8_t> MakeRumble() {
    std::mt19937 random(0x52554D42u);
    const double binHz = double(kSampleRate) / double(kRumbleSamples);
    std::vector<Partial> partials;
    for (uint32_t k = uint32_t(14.0 / binHz); k * binHz < 320.0; ++k) {
        double hz = k * binHz;
        double rise = 1.0 / (1.0 + std::pow(30.0 / hz, 4.0));
        double fall = 1.0 / (1.0 + std::pow(hz / 75.0, 4.0));
        double amplitude = rise * fall * (0.3 + 0.7 * NextUnit(random));
        partials.push_back({k, amplitude, uint32_t(NextUnit(random) * kRumbleSamples)});
    }
    std::vector<double> noise = SumPartials(kRumbleSamples, partials);
    std::vector<double> envelope =
        Envelope(kRumbleSamples, 0.55, {{1, 0.25, 9000}, {3, 0.14, 41000}, {7, 0.07, 77000}});
    for (size_t n = 0; n < noise.size(); ++n)
        noise[n] *= envelope[n];
    ScaleToPeak(noise, 0.55);
    std::vector<long> samples = Quantize(noise, 127.0, -128, 127, 114);
    std::vector<uint8_t> data;
    for (long s : samples)
        data.push_back(uint8_t(s + 128));
    return data;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    PcmFormat droneFormat;
    droneFormat.bitsPerSample = 16;
    WavChunk info = MakeInfoList(
        {{"INAM", "Vault drone"}, {"ICMT", "KELTO screensaver"}, {"ISFT", "kelto assetgen"}});
    PcmFormat rumbleFormat;
    rumbleFormat.bitsPerSample = 8;
    if (!WriteFileBytes(folder + "/drone.wav", EncodeWav(droneFormat, MakeDrone(), {info})) ||
        !WriteFileBytes(folder + "/rumble.wav", EncodeWav(rumbleFormat, MakeRumble()))) {
        std::fprintf(stderr, "cannot write the sounds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
