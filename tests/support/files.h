// Whole files as bytes, for tests that check what a run wrote or hand it a file they made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rw::test {

using Bytes = std::vector<std::uint8_t>;

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
Bytes readFileBytes(const std::filesystem::path& path);

// Replaces the file with exactly these bytes.
void writeFile(const std::filesystem::path& path, std::string_view bytes);
void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Stores `value` little-endian at `at`, as the headers of BMP, ICO and most binary formats.
void put16(Bytes& bytes, std::size_t at, std::uint32_t value);
void put32(Bytes& bytes, std::size_t at, std::uint32_t value);

}  // namespace rw::test
