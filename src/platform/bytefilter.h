#pragma once
// Keeping the bytes of a set and dropping the rest, block by block, with
// the vector instructions of the processor where it has them.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One byte per value: 1 to keep it, 0 to drop it.
struct KeepTable {
    std::uint8_t keep[256];
    explicit KeepTable(const std::bitset<256> &kept);
};
// Copies the kept bytes of in[0..n) to out, in order; returns their count.
// `out` has room for n bytes. Vector instructions where the processor has
// them.
std::size_t filterBlock(const std::uint8_t *in, std::size_t n, std::uint8_t *out, const KeepTable &table);
// The same without them, on every processor.
std::size_t filterBlockPortable(const std::uint8_t *in, std::size_t n, std::uint8_t *out, const KeepTable &table);
// Every way of filtering that this processor can run, the portable one
// included, so that each can be checked against the others.
using FilterBlockFn = std::size_t (*)(const std::uint8_t *, std::size_t, std::uint8_t *, const KeepTable &);
std::vector<FilterBlockFn> filterBlockVariants();

} // namespace platform
