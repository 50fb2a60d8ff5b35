/*
 * Writes small effects files, loads them with LoadFXfile and checks the table and the values
 * ApplyFX works out of it for a frame. Size, angle and chaos are interpolated between two points
 * and hold after the last one. The angle comes out in tenths of a degree, ten times the number in
 * the file, and the chaos as a quarter of it, rounded half to even. A bad line does not throw: the
 * load carries an error text next to a table with the rows read so far.
 */
#include "movie/fx_file.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

class FxFileTest : public test::HomeTest {
 protected:
  FxLoad load(const std::string& content) {
    // Each load overwrites the same file, so a test can load several contents in turn.
    const std::string path = (home.path() / "effects.txt").string();
    test::writeFile(path, content);
    return LoadFXfile(path);
  }
};

TEST_F(FxFileTest, TwoPointsInterpolateAndThenHold) {
  const FxLoad fx = load("1,50,12,0,0\r\n2,100,36,90,100\r\n");
  ASSERT_FALSE(fx.error) << *fx.error;
  EXPECT_EQ(fx.table.FXCount, 2);
  // Rows and fields count from 1, so [1][2] is the second field of the first line, which is 50 in
  // the file.
  EXPECT_EQ(fx.table.rows[1][2], 0) << "the first point applies from frame 0";
  const struct {
    int frame, size, angle, chaos;
  } cases[] = {
      {0, 12, 0, 0},      {50, 24, 450, 12},   // 12.5 rounds to even
      {100, 36, 900, 25}, {150, 36, 900, 25},  // after the last point its values hold
      {25, 18, 225, 6},
  };
  for (const auto& c : cases) {
    // Frame 25 is a quarter of the way from 0 to 100: size 12 + 24 / 4 = 18, angle 22.5 * 10 =
    // 225, chaos 25 / 4 = 6.25, so 6. It comes after frame 150, so the result must not depend on
    // asking in order.
    const FxValues v = ApplyFX(fx.table, c.frame);
    EXPECT_EQ(v.BaseFontSize, c.size) << "frame " << c.frame;
    EXPECT_EQ(v.CharAngle, c.angle) << "frame " << c.frame;
    EXPECT_EQ(v.Chaoticness, c.chaos) << "frame " << c.frame;
  }
}

TEST_F(FxFileTest, SpacesAndExtraFieldsAreIgnored) {
  // The last line has no line end and still counts as a point.
  const FxLoad fx = load(" 1 , 7 , 20 , 10 , 40 , extra\n 2, 10 , 30, 0, 0");
  ASSERT_FALSE(fx.error) << *fx.error;
  EXPECT_EQ(fx.table.FXCount, 2);
  const FxValues v = ApplyFX(fx.table, 0);
  EXPECT_EQ(v.BaseFontSize, 20);
  EXPECT_EQ(v.CharAngle, 100);
  EXPECT_EQ(v.Chaoticness, 10);
}

TEST_F(FxFileTest, SinglePointHoldsEverywhere) {
  const FxLoad fx = load("1,0,40,-30,8\n");
  ASSERT_FALSE(fx.error);
  for (int frame : {0, 1, 500}) {
    const FxValues v = ApplyFX(fx.table, frame);
    EXPECT_EQ(v.BaseFontSize, 40);
    EXPECT_EQ(v.CharAngle, -300);
    EXPECT_EQ(v.Chaoticness, 2);
  }
}

TEST_F(FxFileTest, BrokenLineNamesTheLineAndKeepsWhatWasRead) {
  const FxLoad fx = load("1,0,12,0,0\n2,50,x,0,0\n3,100,36,90,100\n");
  ASSERT_TRUE(fx.error);
  EXPECT_NE(fx.error->find("line 2"), std::string::npos) << *fx.error;
  EXPECT_NE(fx.error->find("2,50,x,0,0"), std::string::npos) << *fx.error;
  // Every line counts; the rows from the broken one on stay 0.
  EXPECT_EQ(fx.table.FXCount, 3);
  // Three lines give five rows: the unused row 0, one for each line and one more behind them.
  ASSERT_EQ(fx.table.rows.size(), 5u);
  EXPECT_EQ(fx.table.rows[1][3], 12);
  EXPECT_EQ(fx.table.rows[2], FxRow{});
  // The third line is well formed, but reading stops at the broken one, so its row stays 0 as
  // well.
  EXPECT_EQ(fx.table.rows[3], FxRow{});
}

TEST_F(FxFileTest, TooFewFieldsAndMissingFilesAreErrors) {
  EXPECT_TRUE(load("1,0,12,0\n").error);
  // An empty fifth field is as wrong as a missing one.
  EXPECT_TRUE(load("1,0,12,0,\n").error);
  const FxLoad missing = LoadFXfile((home.path() / "none.txt").string());
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.table.FXCount, 0);
}

TEST_F(FxFileTest, MoreThanAByteOfLines) {
  std::string content;
  // 300 lines are more than the 255 a byte can count. The last point is at frame 2990, so frame
  // 5000 below is past it.
  for (int i = 0; i < 300; ++i) content += std::to_string(i + 1) + "," + std::to_string(i * 10) + ",20,0,0\n";
  const FxLoad fx = load(content);
  ASSERT_FALSE(fx.error);
  EXPECT_EQ(fx.table.FXCount, 300);
  EXPECT_EQ(ApplyFX(fx.table, 5000).BaseFontSize, 20);
}

}  // namespace
}  // namespace rw
