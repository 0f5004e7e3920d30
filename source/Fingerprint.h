#pragma once
// A 64-bit fingerprint of what a window would save, for its unsaved-changes question: equal
// content gives equal values, and a change of content almost surely another one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Foundation/Records.h"
#include "Geom2D/Rect.h"

// FNV-1a over 8-byte words (bytes for the tail): fast enough for a large image at every close.
class CFingerprint {
public:
    void Bytes(const void* data, size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            Mix(word);
        }
        for (; i < n; ++i)
            Mix(p[i]);
    }
    // The same value as Bytes over n bytes laid out stride bytes apart (one channel of
    // interleaved pixels): gathered in chunks of whole words, so only the last chunk has a tail.
    void StridedBytes(const unsigned char* data, size_t n, size_t stride)
    {
        unsigned char chunk[4096];
        for (size_t done = 0; done < n;) {
            const size_t take = std::min(n - done, sizeof chunk);
            for (size_t k = 0; k < take; ++k)
                chunk[k] = data[(done + k) * stride];
            Bytes(chunk, take);
            done += take;
        }
    }
    void Number(double v) { Bytes(&v, sizeof v); }
    void Number(int v) { Number(double(v)); }
    void Text(const std::string& text)
    {
        Number(int(text.size()));
        Bytes(text.data(), text.size());
    }
    void Colour(const QOR::SColor& c) { Number(int(c.r) << 16 | int(c.g) << 8 | int(c.b)); }
    void Rect(const QOR::CRect<double>& r)
    {
        Number(r.left);
        Number(r.top);
        Number(r.right);
        Number(r.bottom);
    }
    uint64_t Value() const { return m_value; }

private:
    void Mix(uint64_t word)
    {
        m_value ^= word;
        m_value *= 1099511628211ULL;
    }
    uint64_t m_value = 14695981039346656037ULL;
};
