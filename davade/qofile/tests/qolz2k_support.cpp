#include "qolz2k_support.h"

#include <algorithm>
#include <random>

namespace lz2k_support {

namespace {

using Bytes = std::vector<uint8_t>;

// The encoder sends a block when its record buffer is full: 14,544 literals
// (1,818 groups of eight literals and their flag byte) fill the first one.
constexpr size_t kFirstBlock = 14544;
// The last 1,792 of them (seven matches of 256) are the dictionary the second
// block copies from; it is copied again (a refresh) before it leaves the
// 8 KB window.
constexpr size_t kDict = 1792;
constexpr size_t kWindow = 8192;
constexpr size_t kEpoch = 5600;    // bytes after the dictionary before a refresh
constexpr int kRefreshes = 3;      // 3 x 7 matches of 256: the count 21
constexpr uint8_t kLetter = 0x0A;  // the second block's one literal; never in the dictionary

}  // namespace

// The second block is a run of copies from the dictionary, 2,584 of them after
// the letter. Each copy's match must come out exactly as long as the copy, so
// every place is chosen such that nothing in the window continues it:
// - the dictionary holds no pair of bytes twice, and no two units meet on a
//   pair of the dictionary, so only whole copies repeat its bytes;
// - a copy's next byte differs from the dictionary's byte after it;
// - no copy in the window ends at the same place with the same next byte, and
//   no letter in the window stands before a copy from the same place.
std::vector<uint8_t> DeepTreeInput(uint32_t seed) {
    std::mt19937 rng(seed);
    // Literals 32..255 in which no pair of bytes occurs twice: no matches.
    Bytes out;
    std::vector<bool> seenPair(65536, false);
    while (out.size() < kFirstBlock) {
        const uint8_t b = uint8_t(32 + rng() % 224);
        if (!out.empty()) {
            const size_t pair = size_t(out.back()) << 8 | b;
            if (seenPair[pair])
                continue;
            seenPair[pair] = true;
        }
        out.push_back(b);
    }

    // Counts F(1)..F(18): the letter F(18) = 2584, the refresh matches
    // F(8) = 21, copies of 3, 4, ... bytes the others from F(17) down.
    std::vector<int> fib{1, 1};
    while (fib.size() < 18)
        fib.push_back(fib[fib.size() - 1] + fib[fib.size() - 2]);
    std::vector<size_t> lengths;
    size_t length = 3;
    for (int k = 16; k >= 0; --k) {
        if (k == 7)
            continue;
        lengths.insert(lengths.end(), size_t(fib[size_t(k)]), length++);
    }
    std::shuffle(lengths.begin(), lengths.end(), rng);
    std::vector<bool> lettered(lengths.size(), false);
    std::fill(lettered.begin(), lettered.begin() + fib[17], true);
    std::shuffle(lettered.begin() + 1, lettered.end(), rng);  // the first copy has one

    size_t dictAt = kFirstBlock - kDict;  // the dictionary's latest copy
    auto dict = [&](size_t i) { return out[dictAt + i]; };
    std::vector<bool> pairInDict(65536, false);
    for (size_t k = 0; k + 1 < kDict; ++k)
        pairInDict[size_t(dict(k)) << 8 | dict(k + 1)] = true;
    auto isDictPair = [&](int u, uint8_t v) { return u >= 0 && pairInDict[size_t(u) << 8 | v]; };
    // Where the window last had a letter before a copy from a place, and a
    // copy ending at a place followed by a byte.
    // Each call marks its entries with its own number, so the table is
    // cleared only once per thread.
    thread_local std::vector<int64_t> letterBefore(kDict), endFollowed(kDict * 256);
    thread_local int64_t call = 0;
    const int64_t mark = ++call << 32;
    auto recent = [&](int64_t at) {
        return at >= mark && int64_t(out.size()) - (at - mark) < int64_t(kWindow);
    };
    auto stamp = [&]() { return mark + int64_t(out.size()); };
    long prevEnd = -1;  // where the previous copy ended in the dictionary
    int prevLast = -1;  // the previous unit's last byte when it was a copy or a refresh
    int refreshes = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (refreshes < kRefreshes && out.size() - dictAt >= kDict + kEpoch) {
            const size_t from = dictAt;
            dictAt = out.size();
            for (size_t k = 0; k < kDict; ++k)
                out.push_back(out[from + k]);
            ++refreshes;
            prevEnd = -1;
            prevLast = dict(kDict - 1);
        }
        const size_t n = lengths[i];
        const bool letter = lettered[i];
        const bool letterNext = i + 1 < lengths.size() && lettered[i + 1];
        const bool refreshNext =
            refreshes < kRefreshes && out.size() + (letter ? 1 : 0) + n - dictAt >= kDict + kEpoch;
        size_t b = 0;
        for (int tries = 0;; ++tries) {
            if (tries == 100000)
                return {};
            b = 1 + rng() % (kDict - n);
            const size_t e = b + n;
            if (e >= kDict || long(e) == prevEnd)
                continue;
            if (letter) {
                if (recent(letterBefore[b]) ||
                    (prevEnd >= 0 && recent(endFollowed[size_t(prevEnd) * 256 + kLetter])))
                    continue;
            } else {
                if (isDictPair(prevLast, dict(b)))
                    continue;
                if (prevEnd >= 0 && (dict(size_t(prevEnd)) == dict(b) ||
                                     recent(endFollowed[size_t(prevEnd) * 256 + dict(b)])))
                    continue;
            }
            if (letterNext && recent(endFollowed[e * 256 + kLetter]))
                continue;
            if (refreshNext && (dict(e) == dict(0) || isDictPair(dict(e - 1), dict(0)) ||
                                recent(endFollowed[e * 256 + dict(0)])))
                continue;
            break;
        }
        if (prevEnd >= 0)
            endFollowed[size_t(prevEnd) * 256 + (letter ? kLetter : dict(b))] = stamp();
        if (letter) {
            letterBefore[b] = stamp();
            out.push_back(kLetter);
        }
        for (size_t k = 0; k < n; ++k)
            out.push_back(dict(b + k));
        prevEnd = long(b + n);
        prevLast = dict(b + n - 1);
        if (refreshNext)
            endFollowed[size_t(prevEnd) * 256 + dict(0)] = stamp();
    }
    if (refreshes != kRefreshes)
        return {};
    return out;
}

}  // namespace lz2k_support
