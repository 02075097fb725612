// The data the codec benchmarks compress: 1 MB of made-up prose and 1 MB of
// binary asset data, the same in every program and run.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kQoBenchCodecSize = size_t(1) << 20;

inline uint32_t QoBenchCodecNext(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Prose from a vocabulary of a few hundred made-up words with a skewed
// frequency, sentences and paragraphs.
inline std::vector<uint8_t> QoBenchCodecText() {
    static const char* const kSyllables[] = {"ka", "to", "ri", "men", "sa", "lo",  "bre", "du",
                                             "th", "ve", "an", "il",  "or", "que", "ze",  "po"};
    std::vector<std::string> words;
    uint32_t s = 7;
    for (int i = 0; i < 400; ++i) {
        std::string w;
        for (uint32_t n = 1 + QoBenchCodecNext(s) % 3; n > 0; --n)
            w += kSyllables[QoBenchCodecNext(s) % 16];
        words.push_back(w);
    }
    std::vector<uint8_t> out;
    int inSentence = 0;
    while (out.size() < kQoBenchCodecSize) {
        // Skewed: low word numbers far more often.
        const double u = double(QoBenchCodecNext(s) % 10000) / 10000.0;
        const std::string& w = words[size_t(std::pow(u, 3.0) * 399.0)];
        std::string piece = inSentence == 0 ? std::string(1, char(w[0] - 32)) + w.substr(1) : w;
        if (++inSentence > 6 + int(QoBenchCodecNext(s) % 10)) {
            piece += QoBenchCodecNext(s) % 8 == 0 ? ".\n\n" : ". ";
            inSentence = 0;
        } else {
            piece += QoBenchCodecNext(s) % 9 == 0 ? ", " : " ";
        }
        out.insert(out.end(), piece.begin(), piece.end());
    }
    out.resize(kQoBenchCodecSize);
    return out;
}

// Binary asset data: blocks of 64 to 160 vertex records (float position on a
// noisy grid, normal, texture coordinates), 16-bit index lists and small
// headers.
inline std::vector<uint8_t> QoBenchCodecBinary() {
    std::vector<uint8_t> out;
    uint32_t s = 11;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    while (out.size() < kQoBenchCodecSize) {
        const int vertices = 64 + int(QoBenchCodecNext(s) % 97);
        const int indices = vertices * 3 / 2;
        const uint32_t header[4] = {0x4D455348u, uint32_t(vertices), uint32_t(indices),
                                    QoBenchCodecNext(s)};
        put(header, sizeof header);
        for (int v = 0; v < vertices; ++v) {
            const float noise = float(QoBenchCodecNext(s) % 1000) / 4000.0f;
            const float rec[8] = {
                float(v % 16), noise, float(v / 16),         0.0f,
                1.0f,          0.0f,  float(v % 16) / 15.0f, float(v / 16) / 15.0f};
            put(rec, sizeof rec);
        }
        for (int t = 0; t < indices; ++t) {
            const uint16_t i = uint16_t((t / 3 + (t % 3) * (1 + t % 2 * 15)) % vertices);
            put(&i, 2);
        }
    }
    out.resize(kQoBenchCodecSize);
    return out;
}
