/*
 * Reads lines of comma-separated numbers into a table and interpolates that table for a given
 * frame. LoadFXfile splits the bytes into lines, has parseLine turn each into a row, and stores
 * the rows from index 1. ApplyFX relies on that layout and searches forward for the first later
 * frame number, so it needs the rows in ascending frame order.
 */
#include "movie/fx_file.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/numbers.h"

namespace rw {

namespace {

// An effects file is a few hundred short lines; anything much larger is no effects file.
constexpr std::size_t kMaxFxBytes = 4 << 20;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The fifth field may end the line or be followed by more, so "0,12,0,8,4,x" passes. An empty
// field, trailing letters, a leading plus sign or a number beyond int fails the line.
std::optional<FxRow> parseLine(std::string_view line) {
  FxRow row{};
  for (int field = 1; field <= 5; ++field) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos && field < 5) return std::nullopt;
    const std::string_view text = trimmed(line.substr(0, comma));
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    row[field] = value;
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
  }
  return row;
}

// The views point into the given text, so its bytes must outlive them. A final newline adds no
// line, but a blank line in between is kept, and parseLine then rejects it.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

FxLoad LoadFXfile(const std::string& path) {
  FxLoad load;
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!in && !in.eof()) {
    load.error = "Cannot read the effects file '" + path + "'.";
    return load;
  }
  if (bytes.size() > kMaxFxBytes) {
    load.error = "The effects file '" + path + "' is too large to be an effects file.";
    return load;
  }
  const std::vector<std::string_view> lines = splitLines(bytes);
  load.table.FXCount = static_cast<int>(lines.size());
  // Index 0 is unused, and the zero row at the end lets ApplyFX read rows[count + 1].
  load.table.rows.assign(lines.size() + 2, FxRow{});
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    std::optional<FxRow> row = parseLine(lines[n - 1]);
    if (!row) {
      load.error = "The effects file '" + path + "' has a broken line " + std::to_string(n) +
                   ": \"" + std::string(trimmed(lines[n - 1])) +
                   "\" does not hold five whole numbers separated by commas.";
      return load;
    }
    if (n == 1) (*row)[2] = 0;  // the first data point always applies from the start
    load.table.rows[n] = *row;
  }
  return load;
}

FxValues ApplyFX(const FxTable& fx, int frame) {
  enum { kFrame = 2, kSize = 3, kAngle = 4, kRand = 5 };
  FxValues v;
  const int count = fx.FXCount;
  if (count <= 0 || static_cast<int>(fx.rows.size()) < count + 2) return v;
  const FxRow& last = fx.rows[count];
  if (last[kFrame] < frame) {
    v.BaseFontSize = last[kSize];
    v.CharAngle = 10 * last[kAngle];
    v.Chaoticness = Round(last[kRand] / 4.0);
    return v;
  }
  int i = 2;
  while (i <= count && fx.rows[i][kFrame] <= frame) ++i;
  // On the last point's own frame b is that zero row; d is then 0, so a's values come out
  // unchanged.
  const FxRow& a = fx.rows[i - 1];
  const FxRow& b = fx.rows[i];
  const long long d = static_cast<long long>(frame) - a[kFrame];
  const long long s = static_cast<long long>(a[kFrame]) - b[kFrame];
  if (s == 0) {
    v.BaseFontSize = a[kSize];
    v.CharAngle = 10 * a[kAngle];
    v.Chaoticness = Round(a[kRand] / 4.0);
    return v;
  }
  // Wide products: a frame number times a difference may pass 32 bits in a long movie.
  const auto step = [&](int column) {
    // Both differences run backwards, so their signs cancel: from size 10 at frame 0 to size 20 at
    // frame 100, frame 50 gives 50 * -10 / -100 = 5, hence size 15.
    return static_cast<double>(d * (static_cast<long long>(a[column]) - b[column])) / s;
  };
  v.BaseFontSize = a[kSize] + Round(step(kSize));
  v.CharAngle = Round((step(kAngle) + a[kAngle]) * 10);
  v.Chaoticness = Round((step(kRand) + a[kRand]) / 4);
  return v;
}

}  // namespace rw
