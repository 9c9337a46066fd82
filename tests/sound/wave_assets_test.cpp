// The generated waves measured as a listener would hear them: format and
// length, level, where the energy lies, how steady the loudness is, and
// whether the loop from the last sample back to the first is as smooth as
// the sound itself. The spectrum is one DFT over the whole loop: a looping
// sound is periodic in its length, so every bin is an exact frequency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

struct Wave {
    std::vector<std::string> chunkIds; // in file order, inside "RIFF" "WAVE"
    uint32_t formatTag = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0, bits = 0;
    std::vector<double> samples; // -1 .. 1
};

// Every chunk length is checked against the end of the file.
bool ParseWave(const std::vector<uint8_t>& b, Wave* wave) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE" || U32(b, 4) != b.size() - 8)
        return false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id(b.begin() + at, b.begin() + at + 4);
        size_t size = U32(b, at + 4), body = at + 8;
        if (size > b.size() - body)
            return false;
        wave->chunkIds.push_back(id);
        if (id == "fmt " && size >= 16) {
            wave->formatTag = U16(b, body);
            wave->channels = U16(b, body + 2);
            wave->rate = U32(b, body + 4);
            wave->byteRate = U32(b, body + 8);
            wave->blockAlign = U16(b, body + 12);
            wave->bits = U16(b, body + 14);
        } else if (id == "data" && wave->bits == 16) {
            for (size_t i = 0; i + 1 < size; i += 2)
                wave->samples.push_back(int16_t(U16(b, body + i)) / 32768.0);
        } else if (id == "data" && wave->bits == 8) {
            for (size_t i = 0; i < size; ++i)
                wave->samples.push_back((int(b[body + i]) - 128) / 128.0);
        }
        at = body + size + size % 2;
    }
    return at == b.size();
}

Wave LoadWave(const std::string& name) {
    Wave wave;
    EXPECT_TRUE(ParseWave(ReadBytes(std::string(KELTO_ASSET_DIR) + "/" + name), &wave)) << name;
    return wave;
}

double Rms(const std::vector<double>& x, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t n = from; n < from + count; ++n)
        sum += x[n] * x[n];
    return std::sqrt(sum / double(count));
}

double Decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

// |X_k|^2 for k = 0 .. lastBin of the DFT over the whole sound.
std::vector<double> PowerSpectrum(const std::vector<double>& x, size_t lastBin) {
    const size_t length = x.size();
    const double pi = std::acos(-1.0);
    std::vector<double> cosTable(length), sinTable(length);
    for (size_t m = 0; m < length; ++m) {
        cosTable[m] = std::cos(2.0 * pi * double(m) / double(length));
        sinTable[m] = std::sin(2.0 * pi * double(m) / double(length));
    }
    std::vector<double> power(lastBin + 1);
    for (size_t k = 0; k <= lastBin; ++k) {
        double re = 0.0, im = 0.0;
        size_t index = 0;
        for (size_t n = 0; n < length; ++n) {
            re += x[n] * cosTable[index];
            im -= x[n] * sinTable[index];
            index += k;
            if (index >= length)
                index -= length;
        }
        power[k] = re * re + im * im;
    }
    return power;
}

// Share of the sound's energy (without its DC) that lies below `hz`.
double EnergyShareBelow(const Wave& wave, double hz, const std::vector<double>& power) {
    const double binHz = double(wave.rate) / double(wave.samples.size());
    double total = 0.0;
    for (double s : wave.samples)
        total += s * s;
    total -= power[0] / double(wave.samples.size());
    double below = 0.0;
    for (size_t k = 1; k < power.size() && double(k) * binHz < hz; ++k)
        below += 2.0 * power[k] / double(wave.samples.size());
    return below / total;
}

// Loudness in consecutive windows, in dB relative to full scale.
std::vector<double> WindowLevels(const Wave& wave, double seconds) {
    size_t window = size_t(seconds * wave.rate);
    std::vector<double> levels;
    for (size_t from = 0; from + window <= wave.samples.size(); from += window)
        levels.push_back(Decibels(Rms(wave.samples, from, window)));
    return levels;
}

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1))];
}

struct WaveCase {
    const char* file;
    uint32_t bits;
    size_t samples;
    std::vector<std::string> chunkIds;
};

void PrintTo(const WaveCase& c, std::ostream* out) {
    *out << c.file;
}

class GeneratedWave : public testing::TestWithParam<WaveCase> {};

TEST_P(GeneratedWave, IsMonoPcmAt22050HzWithTheExpectedLengthAndChunks) {
    const WaveCase& c = GetParam();
    Wave wave = LoadWave(c.file);
    EXPECT_EQ(wave.chunkIds, c.chunkIds);
    EXPECT_EQ(wave.formatTag, 1u);
    EXPECT_EQ(wave.channels, 1u);
    EXPECT_EQ(wave.rate, 22050u);
    EXPECT_EQ(wave.bits, c.bits);
    EXPECT_EQ(wave.blockAlign, c.bits / 8);
    EXPECT_EQ(wave.byteRate, 22050u * c.bits / 8);
    EXPECT_EQ(wave.samples.size(), c.samples);
}

// The seam is as smooth as the sound: the step from the last sample to the
// first, and the bend of the curve on either side of it, are no larger than
// the sound's own steps and bends are nearly everywhere.
TEST_P(GeneratedWave, LoopsWithoutAClick) {
    const std::vector<double> x = LoadWave(GetParam().file).samples;
    ASSERT_GT(x.size(), 3u);
    const size_t n = x.size();
    std::vector<double> steps, bends;
    for (size_t i = 1; i < n; ++i)
        steps.push_back(std::fabs(x[i] - x[i - 1]));
    for (size_t i = 2; i < n; ++i)
        bends.push_back(std::fabs(x[i] - 2.0 * x[i - 1] + x[i - 2]));
    double stepLimit = Quantile(steps, 0.99), bendLimit = Quantile(bends, 0.99);
    EXPECT_LE(std::fabs(x[0] - x[n - 1]), stepLimit);
    EXPECT_LE(std::fabs(x[0] - 2.0 * x[n - 1] + x[n - 2]), bendLimit);
    EXPECT_LE(std::fabs(x[1] - 2.0 * x[0] + x[n - 1]), bendLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, GeneratedWave,
    testing::Values(WaveCase{"drone.wav", 16, 28317, {"fmt ", "data", "LIST"}},
                    WaveCase{"rumble.wav", 8, 93858, {"fmt ", "data"}}),
    [](const testing::TestParamInfo<WaveCase>& info) {
        return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
    });

TEST(DroneWave, IsLoudNearFullScale) {
    Wave drone = LoadWave("drone.wav");
    double peak = 0.0;
    for (double s : drone.samples)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GE(peak, 0.85);
    EXPECT_GE(Decibels(Rms(drone.samples, 0, drone.samples.size())), -12.0);
}

TEST(DroneWave, HasNearlyAllItsEnergyBelow400Hz) {
    Wave drone = LoadWave("drone.wav");
    std::vector<double> power = PowerSpectrum(drone.samples, 600);
    EXPECT_GE(EnergyShareBelow(drone, 400.0, power), 0.98);
}

TEST(DroneWave, HasItsStrongestComponentsNear27And54Hz) {
    Wave drone = LoadWave("drone.wav");
    const double binHz = double(drone.rate) / double(drone.samples.size());
    std::vector<double> power = PowerSpectrum(drone.samples, size_t(1000.0 / binHz));
    power[0] = 0.0;
    std::vector<size_t> bins(power.size());
    for (size_t k = 0; k < bins.size(); ++k)
        bins[k] = k;
    std::partial_sort(bins.begin(), bins.begin() + 2, bins.end(),
                      [&](size_t a, size_t b) { return power[a] > power[b]; });
    double first = std::min(bins[0], bins[1]) * binHz, second = std::max(bins[0], bins[1]) * binHz;
    EXPECT_NEAR(first, 27.0, 1.0);
    EXPECT_NEAR(second, 54.0, 1.5);
}

TEST(DroneWave, IsSteady) {
    std::vector<double> levels = WindowLevels(LoadWave("drone.wav"), 0.1);
    auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LE(*high - *low, 3.0);
}

TEST(RumbleWave, IsAtLeast6dBQuieterThanTheDrone) {
    Wave drone = LoadWave("drone.wav"), rumble = LoadWave("rumble.wav");
    double droneLevel = Decibels(Rms(drone.samples, 0, drone.samples.size()));
    double rumbleLevel = Decibels(Rms(rumble.samples, 0, rumble.samples.size()));
    EXPECT_LE(rumbleLevel, droneLevel - 6.0);
}

TEST(RumbleWave, HasMostOfItsEnergyBelow200Hz) {
    Wave rumble = LoadWave("rumble.wav");
    const double binHz = double(rumble.rate) / double(rumble.samples.size());
    std::vector<double> power = PowerSpectrum(rumble.samples, size_t(200.0 / binHz) + 1);
    EXPECT_GE(EnergyShareBelow(rumble, 200.0, power), 0.9);
}

TEST(RumbleWave, HasUnevenLoudness) {
    std::vector<double> levels = WindowLevels(LoadWave("rumble.wav"), 0.25);
    auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_GE(*high - *low, 8.0);
}

// Same files every run: the generator run twice anew writes what the build
// made.
TEST(SoundGenerator, WritesTheSameFilesEveryRun) {
    for (int run = 0; run < 2; ++run) {
        char folder[] = "/tmp/kelto-sounds-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        std::string command = std::string(KELTO_SOUND_GENERATOR) + " " + folder;
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (const char* name : {"drone.wav", "rumble.wav"}) {
            std::string fresh = std::string(folder) + "/" + name;
            EXPECT_EQ(ReadBytes(fresh), ReadBytes(std::string(KELTO_ASSET_DIR) + "/" + name))
                << name << ", run " << run;
            std::remove(fresh.c_str());
        }
        rmdir(folder);
    }
}

} // namespace
