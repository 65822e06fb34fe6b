#pragma once

// The numbers a file or a settings store can hold where the program expects a sane one: the
// values that have broken integer conversions and products before, and their neighbours. Every
// test of a conversion or product that such a value reaches runs through this one table.

#include <cstdint>
#include <span>

namespace hostile {

// Floats (as a level, a picture or a mesh stores them): not a number, infinities, values
// past every integer range, the edges of the 32-bit ranges, and tiny ones.
std::span<const double> Floats();

// 32-bit words (as the settings or a level store them): both signs' ends, the products'
// edges (a width times 200 in an int), and the values that turn negative when read as int.
std::span<const std::uint32_t> Words();

} // namespace hostile
