// The byte filter: a table lookup per byte, or sixteen and thirty-two bytes
// at a time with the processor's vector instructions.

#include "platform/bytefilter.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace platform {

KeepTable::KeepTable(const std::bitset<256> &kept)
{
    for (int b = 0; b < 256; ++b)
        keep[b] = kept.test(std::size_t(b)) ? 1 : 0;
}

namespace {

// The portable way: no branch on the data. Every byte is stored at the next
// free place and the place moves on only when the byte is kept; a dropped
// byte is overwritten by the next one, and out never gets ahead of in.
std::size_t filterScalar(const std::uint8_t *in, std::size_t n, std::uint8_t *out, const std::uint8_t *keep)
{
    std::size_t k = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint8_t a = in[i], b = in[i + 1], c = in[i + 2], d = in[i + 3];
        out[k] = a;
        k += keep[a];
        out[k] = b;
        k += keep[b];
        out[k] = c;
        k += keep[c];
        out[k] = d;
        k += keep[d];
    }
    for (; i < n; ++i) {
        const std::uint8_t a = in[i];
        out[k] = a;
        k += keep[a];
    }
    return k;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVEX_FILTER_SSSE3 1

// For each pattern of eight keep bits, the positions of the kept bytes,
// packed to the front.
struct PackTable {
    alignas(16) std::uint8_t index[256][8];
    PackTable()
    {
        for (int mask = 0; mask < 256; ++mask) {
            int k = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (mask & (1 << bit))
                    index[mask][k++] = std::uint8_t(bit);
            for (; k < 8; ++k)
                index[mask][k] = 0x80; // a zero byte, overwritten later anyway
        }
    }
};
const PackTable packTable;

// Column tables by low nibble: bit h of lowRows[c] tells whether
// h * 16 + c is kept (h < 8), highRows the same for h >= 8.
struct NibbleTables {
    alignas(16) std::uint8_t lowRows[16] = {}, highRows[16] = {}, rowBit[16];
    explicit NibbleTables(const std::uint8_t *keep)
    {
        for (int c = 0; c < 16; ++c)
            for (int h = 0; h < 16; ++h)
                if (keep[h * 16 + c])
                    (h < 8 ? lowRows : highRows)[c] |= std::uint8_t(1u << (h & 7));
        for (int h = 0; h < 16; ++h)
            rowBit[h] = std::uint8_t(1u << (h & 7));
    }
};

// The kept bytes of two halves of sixteen, each packed by one shuffle.
__attribute__((target("ssse3,popcnt"))) inline void packEight(std::uint8_t *out, std::size_t &k, __m128i v, unsigned m0,
                                                              unsigned m1)
{
    const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(packTable.index[m0]));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k), _mm_shuffle_epi8(v, p0));
    k += unsigned(__builtin_popcount(m0));
    const __m128i p1 =
        _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(packTable.index[m1])), _mm_set1_epi8(8));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k), _mm_shuffle_epi8(v, p1));
    k += unsigned(__builtin_popcount(m1));
}

// Sixteen bytes at a time: membership in an arbitrary set by two nibble
// look-ups, then the kept bytes of each half packed by one shuffle. Stores
// land at the next free place and never beyond in's position + 16, so they
// stay inside the block.
__attribute__((target("ssse3,popcnt"))) std::size_t filterSsse3(const std::uint8_t *in, std::size_t n,
                                                                std::uint8_t *out, const std::uint8_t *keep)
{
    const NibbleTables t(keep);
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i *>(t.lowRows));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i *>(t.highRows));
    const __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i *>(t.rowBit));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i seven = _mm_set1_epi8(7);

    std::size_t k = 0;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        const __m128i lo = _mm_and_si128(v, nibble);
        const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
        const __m128i inHigh = _mm_cmpgt_epi8(hi, seven);
        const __m128i rows = _mm_or_si128(_mm_andnot_si128(inHigh, _mm_shuffle_epi8(low, lo)),
                                          _mm_and_si128(inHigh, _mm_shuffle_epi8(high, lo)));
        const __m128i bit = _mm_shuffle_epi8(bits, hi);
        const __m128i kept = _mm_cmpeq_epi8(_mm_and_si128(rows, bit), bit);
        const unsigned mask = unsigned(_mm_movemask_epi8(kept));
        packEight(out, k, v, mask & 0xFF, mask >> 8);
    }
    return k + filterScalar(in + i, n - i, out + k, keep);
}

// The same, thirty-two bytes at a time: the look-ups on both lanes at once,
// the packing in four pieces of eight.
__attribute__((target("avx2,popcnt"))) std::size_t filterAvx2(const std::uint8_t *in, std::size_t n, std::uint8_t *out,
                                                              const std::uint8_t *keep)
{
    const NibbleTables t(keep);
    const __m256i low = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t.lowRows)));
    const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t.highRows)));
    const __m256i bits = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t.rowBit)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i seven = _mm256_set1_epi8(7);

    std::size_t k = 0;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i));
        const __m256i lo = _mm256_and_si256(v, nibble);
        const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
        const __m256i inHigh = _mm256_cmpgt_epi8(hi, seven);
        const __m256i rows = _mm256_blendv_epi8(_mm256_shuffle_epi8(low, lo), _mm256_shuffle_epi8(high, lo), inHigh);
        const __m256i bit = _mm256_shuffle_epi8(bits, hi);
        const __m256i kept = _mm256_cmpeq_epi8(_mm256_and_si256(rows, bit), bit);
        const unsigned mask = unsigned(_mm256_movemask_epi8(kept));
        packEight(out, k, _mm256_castsi256_si128(v), mask & 0xFF, (mask >> 8) & 0xFF);
        packEight(out, k, _mm256_extracti128_si256(v, 1), (mask >> 16) & 0xFF, mask >> 24);
    }
    return k + filterScalar(in + i, n - i, out + k, keep);
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return have;
}

bool haveSsse3()
{
    static const bool have = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return have;
}
#endif

} // namespace

std::size_t filterBlock(const std::uint8_t *in, std::size_t n, std::uint8_t *out, const KeepTable &table)
{
#ifdef ORVEX_FILTER_SSSE3
    if (haveAvx2())
        return filterAvx2(in, n, out, table.keep);
    if (haveSsse3())
        return filterSsse3(in, n, out, table.keep);
#endif
    return filterScalar(in, n, out, table.keep);
}

std::size_t filterBlockPortable(const std::uint8_t *in, std::size_t n, std::uint8_t *out, const KeepTable &table)
{
    return filterScalar(in, n, out, table.keep);
}

std::vector<FilterBlockFn> filterBlockVariants()
{
    std::vector<FilterBlockFn> all{&filterBlockPortable};
#ifdef ORVEX_FILTER_SSSE3
    if (haveSsse3())
        all.push_back([](const std::uint8_t *in, std::size_t n, std::uint8_t *out, const KeepTable &table) {
            return filterSsse3(in, n, out, table.keep);
        });
    if (haveAvx2())
        all.push_back([](const std::uint8_t *in, std::size_t n, std::uint8_t *out, const KeepTable &table) {
            return filterAvx2(in, n, out, table.keep);
        });
#endif
    return all;
}

} // namespace platform
