#include "platform/deflate_runs.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace rw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The encoders' pieces in order, as one raw deflate stream.
Bytes joined(const std::vector<const RunDeflater*>& encoders) {
  Bytes out;
  for (const RunDeflater* e : encoders)
    for (const RunDeflater::Piece& p : e->pieces()) out.insert(out.end(), p.bytes.get(), p.bytes.get() + p.size);
  return out;
}

// Inflates with zlib; fails the test unless the stream ends exactly at its last byte.
Bytes inflated(const Bytes& stream, std::size_t expectedSize) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  Bytes out(expectedSize + 16);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the final block";
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// Art-like rows: long zero runs (unchanged pixels under the Up filter) broken by noisy
// glyph edges, plus runs of other values and the longest-run boundaries.
Bytes artLikeData(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes d;
  while (d.size() < size) {
    switch (rng() % 4) {
      case 0: d.insert(d.end(), rng() % 700, 0); break;
      case 1: d.insert(d.end(), 255 + rng() % 8, static_cast<std::uint8_t>(rng())); break;
      default:
        for (unsigned i = rng() % 40; i > 0; --i) d.push_back(static_cast<std::uint8_t>(rng()));
    }
  }
  d.resize(size);
  return d;
}

struct StreamCase {
  const char* name;
  Bytes data;
};

TEST(RunDeflater, StreamsInflateToTheirDataInOnePieceOrMany) {
  std::mt19937 rng(3);
  Bytes noise(100000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  const StreamCase cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"one long run", Bytes(1'000'000, 7)},
      {"noise: every byte a literal", noise},
      {"art-like, several blocks", artLikeData(3'000'000, 1)},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunDeflater whole;
    // Fed in row-sized calls, as the PNG writer does.
    for (std::size_t at = 0; at < c.data.size(); at += 18001)
      whole.add(c.data.data() + at, std::min<std::size_t>(18001, c.data.size() - at));
    whole.finish(true);
    EXPECT_EQ(inflated(joined({&whole}), c.data.size()), c.data);

    // Three encoders for consecutive thirds make one stream, as the bands of a picture do.
    RunDeflater parts[3];
    const std::size_t third = c.data.size() / 3;
    for (int i = 0; i < 3; ++i) {
      const std::size_t from = i * third, to = i == 2 ? c.data.size() : from + third;
      parts[i].add(c.data.data() + from, to - from);
      parts[i].finish(i == 2);
    }
    EXPECT_EQ(inflated(joined({&parts[0], &parts[1], &parts[2]}), c.data.size()), c.data);
  }
}

}  // namespace
}  // namespace rw
