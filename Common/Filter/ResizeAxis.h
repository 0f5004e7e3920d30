#pragma once
// The one-axis sampling of the linear and area-average resampling, internal to the resize
// sources. An axis of m samples starting at image index `start` becomes n samples.
#include <cstddef>

namespace QOR {

struct SAxisSample {
    double p = 0;  // position of the destination sample (enlarging) or start of its interval
    int i0 = 0;    // first source index
    int i1 = 0;    // last source index (the second tap when enlarging)
};

class CAxisMap {
public:
    CAxisMap(int start, int m, int n)
        : m_start(start), m_last(start + m - 1), m_enlarge(n > m),
          m_scale(n > m ? double(m - 1) / double(n - 1) : double(m) / double(n))
    {
    }

    bool Enlarge() const { return m_enlarge; }
    double Scale() const { return m_scale; }

    // Enlarging: corner alignment, p = start + j (m-1)/(n-1) between i0 and i1 = i0 + 1 (the
    // last index at the end). Shrinking: destination j covers [p, p + m/n), i0 and i1 the
    // source indices holding its ends (i1 at most the last index).
    SAxisSample At(int j) const
    {
        SAxisSample s;
        s.p = m_start + j * m_scale;
        s.i0 = int(s.p);
        if (s.i0 > m_last)
            s.i0 = m_last;
        if (m_enlarge) {
            s.i1 = s.i0 + 1 > m_last ? m_last : s.i0 + 1;
        } else {
            const double end = s.p + m_scale;
            s.i1 = end >= double(m_last + 1) ? m_last : int(end);
        }
        return s;
    }

    // The resampled value from the line's samples, line[k * step] being source index k.
    template <class T>
    double Value(const T* line, std::ptrdiff_t step, const SAxisSample& s) const
    {
        if (m_enlarge) {
            const double f = s.p - s.i0;
            return double(line[s.i1 * step]) * f + double(line[s.i0 * step]) * (1 - f);
        }
        double sum = double(line[s.i0 * step]) * (s.i0 + 1 - s.p);
        for (int k = s.i0 + 1; k < s.i1; ++k)
            sum += double(line[k * step]);
        if (s.i1 > s.i0)
            sum += double(line[s.i1 * step]) * (s.p + m_scale - s.i1);
        return sum / m_scale;
    }

private:
    int m_start, m_last;
    bool m_enlarge;
    double m_scale;
};

}  // namespace QOR
