#include "sprites/span_copy.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define KQ_X86_SPANS 1
#include <immintrin.h>
#endif

namespace kq {

namespace {

template <std::size_t N>
inline void CopyWord(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, N);
}

// Two copies of a power of two that together cover n bytes, the second
// ending where the span ends: every byte written is one of the span's.
inline void CopyShort(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n >= 8) {
        CopyWord<8>(to, from);
        CopyWord<8>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
        CopyWord<4>(to, from);
        CopyWord<4>(to + n - 4, from + n - 4);
    } else if (n >= 2) {
        CopyWord<2>(to, from);
        CopyWord<2>(to + n - 2, from + n - 2);
    } else if (n == 1) {
        *to = *from;
    }
}

// Blocks of 32 as two of 16, the last one ending where the span ends; 16 to
// 31 bytes by two overlapping 16s: it branches as the AVX2 copy does, on the
// length classes the spans are ordered by (Dc6SpanLengthClass).
inline void CopyPlain(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n >= 32) {
        for (std::size_t i = 0; i + 32 < n; i += 32) {
            CopyWord<16>(to + i, from + i);
            CopyWord<16>(to + i + 16, from + i + 16);
        }
        CopyWord<16>(to + n - 32, from + n - 32);
        CopyWord<16>(to + n - 16, from + n - 16);
    } else if (n >= 16) {
        CopyWord<16>(to, from);
        CopyWord<16>(to + n - 16, from + n - 16);
    } else {
        CopyShort(to, from, n);
    }
}

inline void MapPlain(std::uint8_t* to, const std::uint8_t* from, std::size_t n, const std::uint8_t* map) {
    for (std::size_t i = 0; i < n; ++i) to[i] = map[from[i]];
}

#if KQ_X86_SPANS

#define KQ_AVX2 __attribute__((target("avx2")))
#define KQ_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,bmi2")))
#define KQ_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))

// Blocks of 32, the last one ending where the span ends (so it may overlap
// the one before: those bytes get the same value twice); spans shorter than
// 32 by two overlapping halves of 16, or the plain way. Plain loads and
// stores: the masked ones of AVX2 are slow on some processors. A block is
// stored as two halves of 16: spans start anywhere, a 32-byte store crosses
// a cache line twice as often as a 16-byte one, and on processors that
// split 32-byte stores anyway (AMD's first EPYCs) the halves copy sprite
// runs a fifth faster.
KQ_AVX2 inline void Copy32(std::uint8_t* to, const std::uint8_t* from) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)));
}

KQ_AVX2 inline void CopyAvx2(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n >= 32) {
        for (std::size_t i = 0; i + 32 < n; i += 32) Copy32(to + i, from + i);
        Copy32(to + n - 32, from + n - 32);
    } else if (n >= 16) {
        CopyWord<16>(to, from);
        CopyWord<16>(to + n - 16, from + n - 16);
    } else {
        CopyShort(to, from, n);
    }
}

// Whole blocks of 64, then the rest through a mask: no branch on the length
// of a short run. Masked-off bytes are neither read nor written.
KQ_AVX512 inline void CopyAvx512(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    for (; n > 64; n -= 64, to += 64, from += 64) _mm512_storeu_si512(to, _mm512_loadu_si512(from));
    const __mmask64 mask = _bzhi_u64(~0ull, static_cast<unsigned>(n));
    _mm512_mask_storeu_epi8(to, mask, _mm512_maskz_loadu_epi8(mask, from));
}

// The map as four 64-byte tables: two two-table permutes give the entry for
// the low 7 bits from each half, the top bit picks the half.
struct MapTables {
    __m512i t0, t1, t2, t3;
};

KQ_AVX512_VBMI inline MapTables LoadMap(const std::uint8_t* map) {
    return {_mm512_loadu_si512(map), _mm512_loadu_si512(map + 64), _mm512_loadu_si512(map + 128),
            _mm512_loadu_si512(map + 192)};
}

KQ_AVX512_VBMI inline void MapAvx512(std::uint8_t* to, const std::uint8_t* from, std::size_t n, const MapTables& m) {
    while (n > 0) {
        const unsigned take = static_cast<unsigned>(std::min<std::size_t>(n, 64));
        const __mmask64 mask = _bzhi_u64(~0ull, take);
        const __m512i index = _mm512_maskz_loadu_epi8(mask, from);
        const __m512i low = _mm512_permutex2var_epi8(m.t0, index, m.t1);
        const __m512i high = _mm512_permutex2var_epi8(m.t2, index, m.t3);
        const __m512i mapped = _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
        _mm512_mask_storeu_epi8(to, mask, mapped);
        to += take;
        from += take;
        n -= take;
    }
}

#endif

// The spans' loop, written once for every copy: spans that all lie inside
// go straight to their place; otherwise each is clipped to the target (they
// run in bands, the bottom band first, so a span a band's height above the
// target ends the frame: Dc6SpanBandRows).
#define KQ_SPAN_LOOP(Name, Attributes, Put, ...)                                                           \
    Attributes void Name(const SpanDraw& d __VA_OPT__(, ) __VA_ARGS__) {                                   \
        const auto stride = static_cast<std::int64_t>(d.stride);                                           \
        if (!d.clip) {                                                                                     \
            /* In locals: the stores could alias the draw's fields. */                                     \
            std::uint8_t* const bits = d.bits;                                                             \
            const std::int64_t left = d.x;                                                                 \
            const std::int64_t top = d.y;                                                                  \
            const std::uint8_t* const source = d.source;                                                   \
            for (const Dc6Span& s : d.spans)                                                               \
                Put(bits + ((top + s.row) * stride + left + s.column), source + s.source, s.length);       \
            return;                                                                                        \
        }                                                                                                  \
        for (const Dc6Span& s : d.spans) {                                                                 \
            const std::int64_t row = d.y + s.row;                                                          \
            if (row >= d.height) continue;                                                                 \
            if (row < 0) {                                                                                 \
                if (row <= -Dc6SpanBandRows) break;                                                        \
                continue;                                                                                  \
            }                                                                                              \
            const std::int64_t start = d.x + s.column;                                                     \
            const std::int64_t from = std::max<std::int64_t>(start, 0);                                    \
            const std::int64_t to = std::min<std::int64_t>(start + s.length, d.width);                     \
            if (from < to)                                                                                 \
                Put(d.bits + (row * stride + from), d.source + s.source + (from - start),                  \
                    static_cast<std::size_t>(to - from));                                                  \
        }                                                                                                  \
    }

#define KQ_NO_ATTRIBUTES
KQ_SPAN_LOOP(CopyLoopPlain, KQ_NO_ATTRIBUTES, CopyPlain)
#define KQ_MAP_PLAIN(to, from, n) MapPlain(to, from, n, map)
KQ_SPAN_LOOP(MapLoopPlain, KQ_NO_ATTRIBUTES, KQ_MAP_PLAIN, const std::uint8_t* map)
#if KQ_X86_SPANS
KQ_SPAN_LOOP(CopyLoopAvx2, KQ_AVX2, CopyAvx2)
KQ_SPAN_LOOP(CopyLoopAvx512, KQ_AVX512, CopyAvx512)
#define KQ_MAP_AVX512(to, from, n) MapAvx512(to, from, n, tables)
KQ_SPAN_LOOP(MapLoopAvx512Tables, KQ_AVX512_VBMI, KQ_MAP_AVX512, const MapTables& tables)
KQ_AVX512_VBMI void MapLoopAvx512(const SpanDraw& d, const std::uint8_t* map) { MapLoopAvx512Tables(d, LoadMap(map)); }
#endif

// Never above what the processor runs, whatever the caller asks.
BlitIsa Usable(BlitIsa isa) { return std::min(isa, DetectedBlitIsa()); }

}  // namespace

void CopySpans8(BlitIsa isa, const SpanDraw& draw) {
    switch (Usable(isa)) {
#if KQ_X86_SPANS
        case BlitIsa::Avx512Vbmi:
        case BlitIsa::Avx512: return CopyLoopAvx512(draw);
        case BlitIsa::Avx2: return CopyLoopAvx2(draw);
#endif
        default: return CopyLoopPlain(draw);
    }
}

void MapSpans8(BlitIsa isa, const SpanDraw& draw, const std::uint8_t* map) {
#if KQ_X86_SPANS
    if (Usable(isa) == BlitIsa::Avx512Vbmi) return MapLoopAvx512(draw, map);
#endif
    MapLoopPlain(draw, map);
}

}  // namespace kq
