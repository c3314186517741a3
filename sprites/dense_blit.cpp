#include "sprites/dense_blit.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define KQ_X86_DENSE 1
#include <immintrin.h>
#endif

namespace kq {

namespace {

inline std::uint64_t Load64(const std::uint8_t* at) {
    std::uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

inline void Store64(std::uint8_t* at, std::uint64_t v) { std::memcpy(at, &v, sizeof v); }

inline void Store32(std::uint8_t* at, std::uint32_t v) { std::memcpy(at, &v, sizeof v); }

constexpr std::uint64_t EveryByte = 0x0101010101010101ull;
constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;

// 0xFF in every byte of `s` that differs from the key (`keys`: the key in
// every byte), 0x00 in the others.
inline std::uint64_t DrawnBytes(std::uint64_t s, std::uint64_t keys) {
    const std::uint64_t x = s ^ keys;
    const std::uint64_t high = (((x & Low7) + Low7) | x) & ~Low7;
    return (high >> 7) * 0xFF;
}

inline void Blend64(std::uint8_t* to, const std::uint8_t* from, std::uint64_t keys) {
    const std::uint64_t s = Load64(from);
    const std::uint64_t drawn = DrawnBytes(s, keys);
    Store64(to, (s & drawn) | (Load64(to) & ~drawn));
}

// Rows shorter than 16 bytes: two overlapping words of eight, or byte by byte.
inline void CopyShortRowPlain(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key) {
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            if (from[i] != key) to[i] = from[i];
        return;
    }
    const std::uint64_t keys = key * EveryByte;
    Blend64(to, from, keys);
    Blend64(to + n - 8, from + n - 8, keys);
}

// Sixteen bytes as one value of the compiler's vector type: the vector
// registers every processor of the architecture has (SSE2 on x86-64), or
// words where there are none.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

inline Bytes16 LoadBytes16(const std::uint8_t* at) {
    Bytes16 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

inline void StoreBytes16(std::uint8_t* at, Bytes16 v) { std::memcpy(at, &v, sizeof v); }

// The key in every byte (built from a word: filling the bytes one by one
// goes through memory).
inline Bytes16 KeysOf(std::uint8_t key) {
    const std::uint64_t word = key * EveryByte;
    const std::uint64_t words[2] = {word, word};
    Bytes16 v;
    std::memcpy(&v, words, sizeof v);
    return v;
}

inline Bytes16 Blended16(const std::uint8_t* to, const std::uint8_t* from, Bytes16 keys) {
    const Bytes16 s = LoadBytes16(from);
    const auto kept = reinterpret_cast<Bytes16>(s == keys);
    return (s & ~kept) | (LoadBytes16(to) & kept);
}

// A row as blocks of 16 stored at 16-byte boundaries of the target (a store
// that crosses a cache line costs several that do not), and its first and
// last 16 bytes, which overlap them. Those two are blended before anything
// is stored: every byte's value comes from its own index and the target's
// byte as it was, so the overlapping stores write the same values.
inline void CopyRowPlain(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key) {
    if (n < 16) return CopyShortRowPlain(to, from, n, key);
    const Bytes16 keys = KeysOf(key);
    const Bytes16 head = Blended16(to, from, keys);
    const Bytes16 tail = Blended16(to + n - 16, from + n - 16, keys);
    for (std::size_t i = 16 - (reinterpret_cast<std::uintptr_t>(to) & 15); i + 16 <= n; i += 16)
        StoreBytes16(to + i, Blended16(to + i, from + i, keys));
    StoreBytes16(to, head);
    StoreBytes16(to + n - 16, tail);
}

// Eight mapped indexes gathered into one word and drawn as eight copied ones
// are, the last eight overlapping; shorter rows byte by byte.
inline void Map64(std::uint8_t* to, const std::uint8_t* from, std::uint64_t keys, const std::uint8_t* map) {
    const std::uint64_t s = Load64(from);
    std::uint64_t mapped = 0;
    for (int i = 0; i < 8; ++i) mapped |= std::uint64_t{map[(s >> (8 * i)) & 0xFF]} << (8 * i);
    const std::uint64_t drawn = DrawnBytes(s, keys);
    Store64(to, (mapped & drawn) | (Load64(to) & ~drawn));
}

inline void MapRowPlain(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key,
                        const std::uint8_t* map) {
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            if (from[i] != key) to[i] = map[from[i]];
        return;
    }
    const std::uint64_t keys = key * EveryByte;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) Map64(to + i, from + i, keys, map);
    if (i < n) Map64(to + n - 8, from + n - 8, keys, map);
}

inline void CopyRow32Plain(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key,
                           const std::uint32_t* pixels) {
    for (std::size_t i = 0; i < n; ++i)
        if (from[i] != key) Store32(to + 4 * i, pixels[from[i]]);
}

#if KQ_X86_DENSE

#define KQ_AVX2 __attribute__((target("avx2,bmi2")))
#define KQ_AVX512 __attribute__((target("avx2,bmi2,avx512f,avx512bw,avx512vl")))
#define KQ_AVX512_VBMI __attribute__((target("avx2,bmi2,avx512f,avx512bw,avx512vl,avx512vbmi")))

KQ_AVX2 inline __m256i Blended32(const std::uint8_t* to, const std::uint8_t* from, __m256i keys) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    return _mm256_blendv_epi8(s, d, _mm256_cmpeq_epi8(s, keys));
}

KQ_AVX2 inline void Store32(std::uint8_t* to, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v); }

KQ_AVX2 inline __m128i Blended128(const std::uint8_t* to, const std::uint8_t* from, __m128i keys) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    return _mm_blendv_epi8(s, d, _mm_cmpeq_epi8(s, keys));
}

// Blocks of 32 stored at 32-byte boundaries of the target, with the first
// and last 32 bytes blended before anything is stored, as the plain path
// does with 16; rows of 16 to 31 bytes by two overlapping halves, shorter
// ones as the plain path draws them.
KQ_AVX2 inline void CopyRowAvx2(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key) {
    if (n >= 32) {
        const __m256i keys = _mm256_set1_epi8(static_cast<char>(key));
        const __m256i head = Blended32(to, from, keys);
        const __m256i tail = Blended32(to + n - 32, from + n - 32, keys);
        for (std::size_t i = 32 - (reinterpret_cast<std::uintptr_t>(to) & 31); i + 32 <= n; i += 32)
            Store32(to + i, Blended32(to + i, from + i, keys));
        Store32(to, head);
        Store32(to + n - 32, tail);
    } else if (n >= 16) {
        const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
        const __m128i head = Blended128(to, from, keys);
        const __m128i tail = Blended128(to + n - 16, from + n - 16, keys);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16), tail);
    } else {
        CopyShortRowPlain(to, from, n, key);
    }
}

// The map as 16 tables of 16 entries, each in both halves of a register: the
// entry for s is table s >> 4 looked up with s & 15.
struct MapNibbleTables {
    __m256i table[16];
};

KQ_AVX2 inline MapNibbleTables LoadNibbleTables(const std::uint8_t* map) {
    MapNibbleTables t;
    for (int h = 0; h < 16; ++h)
        t.table[h] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map + 16 * h)));
    return t;
}

KQ_AVX2 inline void Map32(std::uint8_t* to, const std::uint8_t* from, __m256i keys, const MapNibbleTables& t) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(s, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(s, 4), nibble);
    __m256i mapped = _mm256_setzero_si256();
    for (int h = 0; h < 16; ++h) {
        const __m256i hit = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(h)));
        mapped = _mm256_or_si256(mapped, _mm256_and_si256(hit, _mm256_shuffle_epi8(t.table[h], low)));
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blendv_epi8(mapped, d, _mm256_cmpeq_epi8(s, keys)));
}

KQ_AVX2 inline void MapRowAvx2(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key,
                               const MapNibbleTables& t, const std::uint8_t* map) {
    if (n < 32) return MapRowPlain(to, from, n, key, map);
    const __m256i keys = _mm256_set1_epi8(static_cast<char>(key));
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) Map32(to + i, from + i, keys, t);
    if (i < n) Map32(to + n - 32, from + n - 32, keys, t);
}

// Eight pixels at a time through a gather, the last eight overlapping.
KQ_AVX2 inline void Copy8Pixels(std::uint8_t* to, const std::uint8_t* from, __m256i keys, const std::uint32_t* pixels) {
    const __m256i s = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
    const __m256i p = _mm256_i32gather_epi32(reinterpret_cast<const int*>(pixels), s, 4);
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blendv_epi8(p, d, _mm256_cmpeq_epi32(s, keys)));
}

KQ_AVX2 inline void CopyRow32Avx2(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key,
                                  const std::uint32_t* pixels) {
    if (n < 8) return CopyRow32Plain(to, from, n, key, pixels);
    const __m256i keys = _mm256_set1_epi32(key);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) Copy8Pixels(to + 4 * i, from + i, keys, pixels);
    if (i < n) Copy8Pixels(to + 4 * (n - 8), from + n - 8, keys, pixels);
}

// 64 bytes at a time, the rest through a byte mask: masked-off bytes are
// neither read nor written, so no block overlaps and no length is special.
KQ_AVX512 inline void CopyRowAvx512(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key) {
    const __m512i keys = _mm512_set1_epi8(static_cast<char>(key));
    for (; n >= 64; n -= 64, to += 64, from += 64) {
        const __m512i s = _mm512_loadu_si512(from);
        _mm512_mask_storeu_epi8(to, _mm512_cmpneq_epi8_mask(s, keys), s);
    }
    if (n == 0) return;
    const __mmask64 tail = _bzhi_u64(~0ull, static_cast<unsigned>(n));
    const __m512i s = _mm512_maskz_loadu_epi8(tail, from);
    _mm512_mask_storeu_epi8(to, _mm512_mask_cmpneq_epi8_mask(tail, s, keys), s);
}

// The map through 16 tables of 16 entries (AVX-512BW has no byte permute
// across a register): entry s is table s >> 4 looked up with s & 15.
struct MapNibbleTables512 {
    __m512i table[16];
};

KQ_AVX512 inline MapNibbleTables512 LoadNibbleTables512(const std::uint8_t* map) {
    MapNibbleTables512 t;
    for (int h = 0; h < 16; ++h)
        t.table[h] = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + 16 * h)));
    return t;
}

KQ_AVX512 inline void Map64(std::uint8_t* to, const std::uint8_t* from, __mmask64 lanes, __m512i keys,
                            const MapNibbleTables512& t) {
    const __m512i s = _mm512_maskz_loadu_epi8(lanes, from);
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i low = _mm512_and_si512(s, nibble);
    const __m512i high = _mm512_and_si512(_mm512_srli_epi16(s, 4), nibble);
    __m512i mapped = _mm512_setzero_si512();
    for (int h = 0; h < 16; ++h)
        mapped = _mm512_mask_shuffle_epi8(mapped, _mm512_cmpeq_epi8_mask(high, _mm512_set1_epi8(static_cast<char>(h))),
                                          t.table[h], low);
    _mm512_mask_storeu_epi8(to, _mm512_mask_cmpneq_epi8_mask(lanes, s, keys), mapped);
}

KQ_AVX512 inline void MapRowAvx512(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key,
                                   const MapNibbleTables512& t) {
    const __m512i keys = _mm512_set1_epi8(static_cast<char>(key));
    for (; n >= 64; n -= 64, to += 64, from += 64) Map64(to, from, ~0ull, keys, t);
    if (n) Map64(to, from, _bzhi_u64(~0ull, static_cast<unsigned>(n)), keys, t);
}

// The map as four 64-byte tables: two two-table permutes give the entry for
// the low 7 bits from each half, the top bit picks the half.
struct MapTables {
    __m512i t0, t1, t2, t3;
};

KQ_AVX512_VBMI inline MapTables LoadMapTables(const std::uint8_t* map) {
    return {_mm512_loadu_si512(map), _mm512_loadu_si512(map + 64), _mm512_loadu_si512(map + 128),
            _mm512_loadu_si512(map + 192)};
}

KQ_AVX512_VBMI inline void MapPermute64(std::uint8_t* to, const std::uint8_t* from, __mmask64 lanes, __m512i keys,
                                        const MapTables& m) {
    const __m512i s = _mm512_maskz_loadu_epi8(lanes, from);
    const __m512i low = _mm512_permutex2var_epi8(m.t0, s, m.t1);
    const __m512i high = _mm512_permutex2var_epi8(m.t2, s, m.t3);
    const __m512i mapped = _mm512_mask_blend_epi8(_mm512_movepi8_mask(s), low, high);
    _mm512_mask_storeu_epi8(to, _mm512_mask_cmpneq_epi8_mask(lanes, s, keys), mapped);
}

KQ_AVX512_VBMI inline void MapRowVbmi(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key,
                                      const MapTables& m) {
    const __m512i keys = _mm512_set1_epi8(static_cast<char>(key));
    for (; n >= 64; n -= 64, to += 64, from += 64) MapPermute64(to, from, ~0ull, keys, m);
    if (n) MapPermute64(to, from, _bzhi_u64(~0ull, static_cast<unsigned>(n)), keys, m);
}

// Sixteen pixels at a time through a masked gather and a masked store; the
// rest through a mask of its lanes.
KQ_AVX512 inline void Copy16Pixels(std::uint8_t* to, const std::uint8_t* from, __mmask16 lanes, __m512i keys,
                                   const std::uint32_t* pixels) {
    const __m512i s = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_maskz_loadu_epi8(lanes, from));
    const __mmask16 drawn = _mm512_mask_cmpneq_epi32_mask(lanes, s, keys);
    const __m512i p = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), drawn, s, pixels, 4);
    _mm512_mask_storeu_epi32(to, drawn, p);
}

KQ_AVX512 inline void CopyRow32Avx512(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::uint8_t key,
                                      const std::uint32_t* pixels) {
    const __m512i keys = _mm512_set1_epi32(key);
    for (; n >= 16; n -= 16, to += 64, from += 16) Copy16Pixels(to, from, 0xFFFF, keys, pixels);
    if (n) Copy16Pixels(to, from, static_cast<__mmask16>(_bzhi_u32(0xFFFF, static_cast<unsigned>(n))), keys, pixels);
}

#endif

// The rows' loop, written once for every kernel: the frame's rows that lie
// in the target, each cut to the target's columns; `Put` gets the first
// target byte, the row's first dense byte there and the count of pixels.
#define KQ_DENSE_LOOP(Name, Attributes, BytesPerPixel, Put, ...)                                              \
    Attributes void Name(const DenseDraw& d __VA_OPT__(, ) __VA_ARGS__) {                                     \
        const Dc6DenseRows& r = *d.rows;                                                                       \
        const std::int64_t firstRow = std::max<std::int64_t>(0, -d.y);                                         \
        const std::int64_t endRow = std::min<std::int64_t>(d.frameHeight, d.height - d.y);                     \
        const std::int64_t left = d.x + r.firstColumn;                                                         \
        std::uint8_t* const bits = d.bits;                                                                     \
        const std::int64_t stride = static_cast<std::int64_t>(d.stride);                                       \
        const std::uint8_t* const pixels = r.pixels.data();                                                    \
        const std::uint8_t key = r.key;                                                                        \
        (void)key;                                                                                             \
        for (std::int64_t row = firstRow; row < endRow; ++row) {                                               \
            const auto at = static_cast<std::size_t>(row);                                                     \
            const std::int64_t start = left + r.begin[at];                                                     \
            const std::int64_t from = std::max<std::int64_t>(start, 0);                                        \
            const std::int64_t to = std::min<std::int64_t>(left + r.end[at], d.width);                         \
            if (from >= to) continue;                                                                          \
            Put(bits + ((d.y + row) * stride + (BytesPerPixel) * from), pixels + r.start[at] + (from - start), \
                static_cast<std::size_t>(to - from));                                                          \
        }                                                                                                      \
    }

#define KQ_NO_ATTRIBUTES
#define KQ_COPY_PLAIN(to, from, n) CopyRowPlain(to, from, n, key)
#define KQ_MAP_PLAIN(to, from, n) MapRowPlain(to, from, n, key, map)
#define KQ_COPY32_PLAIN(to, from, n) CopyRow32Plain(to, from, n, key, table)
KQ_DENSE_LOOP(CopyLoopPlain, KQ_NO_ATTRIBUTES, 1, KQ_COPY_PLAIN)
KQ_DENSE_LOOP(MapLoopPlain, KQ_NO_ATTRIBUTES, 1, KQ_MAP_PLAIN, const std::uint8_t* map)
KQ_DENSE_LOOP(Copy32LoopPlain, KQ_NO_ATTRIBUTES, 4, KQ_COPY32_PLAIN, const std::uint32_t* table)
#if KQ_X86_DENSE
#define KQ_COPY_AVX2(to, from, n) CopyRowAvx2(to, from, n, key)
#define KQ_MAP_AVX2(to, from, n) MapRowAvx2(to, from, n, key, tables, map)
#define KQ_COPY32_AVX2(to, from, n) CopyRow32Avx2(to, from, n, key, table)
#define KQ_COPY_AVX512(to, from, n) CopyRowAvx512(to, from, n, key)
#define KQ_MAP_AVX512(to, from, n) MapRowAvx512(to, from, n, key, tables)
#define KQ_MAP_VBMI(to, from, n) MapRowVbmi(to, from, n, key, tables)
#define KQ_COPY32_AVX512(to, from, n) CopyRow32Avx512(to, from, n, key, table)
KQ_DENSE_LOOP(CopyLoopAvx2, KQ_AVX2, 1, KQ_COPY_AVX2)
KQ_DENSE_LOOP(MapLoopAvx2Tables, KQ_AVX2, 1, KQ_MAP_AVX2, const MapNibbleTables& tables, const std::uint8_t* map)
KQ_DENSE_LOOP(Copy32LoopAvx2, KQ_AVX2, 4, KQ_COPY32_AVX2, const std::uint32_t* table)
KQ_DENSE_LOOP(CopyLoopAvx512, KQ_AVX512, 1, KQ_COPY_AVX512)
KQ_DENSE_LOOP(MapLoopAvx512Tables, KQ_AVX512, 1, KQ_MAP_AVX512, const MapNibbleTables512& tables)
KQ_DENSE_LOOP(MapLoopVbmiTables, KQ_AVX512_VBMI, 1, KQ_MAP_VBMI, const MapTables& tables)
KQ_DENSE_LOOP(Copy32LoopAvx512, KQ_AVX512, 4, KQ_COPY32_AVX512, const std::uint32_t* table)
KQ_AVX2 void MapLoopAvx2(const DenseDraw& d, const std::uint8_t* map) {
    MapLoopAvx2Tables(d, LoadNibbleTables(map), map);
}
KQ_AVX512 void MapLoopAvx512(const DenseDraw& d, const std::uint8_t* map) {
    MapLoopAvx512Tables(d, LoadNibbleTables512(map));
}
KQ_AVX512_VBMI void MapLoopVbmi(const DenseDraw& d, const std::uint8_t* map) { MapLoopVbmiTables(d, LoadMapTables(map)); }
#endif

// Never above what the processor runs, whatever the caller asks.
BlitIsa Usable(BlitIsa isa) { return std::min(isa, DetectedBlitIsa()); }

}  // namespace

void CopyDense8(BlitIsa isa, const DenseDraw& draw) {
    switch (Usable(isa)) {
#if KQ_X86_DENSE
        case BlitIsa::Avx512Vbmi:
        case BlitIsa::Avx512: return CopyLoopAvx512(draw);
        case BlitIsa::Avx2: return CopyLoopAvx2(draw);
#endif
        default: return CopyLoopPlain(draw);
    }
}

void MapDense8(BlitIsa isa, const DenseDraw& draw, const std::uint8_t* map) {
    switch (Usable(isa)) {
#if KQ_X86_DENSE
        case BlitIsa::Avx512Vbmi: return MapLoopVbmi(draw, map);
        case BlitIsa::Avx512: return MapLoopAvx512(draw, map);
        case BlitIsa::Avx2: return MapLoopAvx2(draw, map);
#endif
        default: return MapLoopPlain(draw, map);
    }
}

void CopyDense32(BlitIsa isa, const DenseDraw& draw, const std::uint32_t* pixels) {
    switch (Usable(isa)) {
#if KQ_X86_DENSE
        case BlitIsa::Avx512Vbmi:
        case BlitIsa::Avx512: return Copy32LoopAvx512(draw, pixels);
        case BlitIsa::Avx2: return Copy32LoopAvx2(draw, pixels);
#endif
        default: return Copy32LoopPlain(draw, pixels);
    }
}

}  // namespace kq
