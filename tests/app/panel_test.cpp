/*
 * Checks the table of panel controls and the Panel that holds their current values. The PanelTable
 * tests compare panelControls() with expectations written out here, so a changed name, range,
 * default or project number has to be changed in both places. The Panel tests start from a new
 * Panel, change it through setValue, setRange, setText or assign, and read back what was stored.
 * Button groups run through all of it: one member is down at any time, and a listener hears of a
 * change only when the whole group is settled.
 */
#include "app/panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rw {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative char values.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Both kinds belong to a radio group and follow the same one-member-down rule, so the tests treat
// them alike.
bool isButton(ControlKind kind) {
  return kind == ControlKind::SpeedButton || kind == ControlKind::RadioButton;
}

// Project keys Var1..Var62 in order: the control each one stores.
// clang-format off
constexpr const char* kProjectVars[62] = {
    /* Var1  */ "AmountBar",         "AngleVariationBar", "BlendBtn",          "BlokBox",
    /* Var5  */ "BrightnessBar",     "BWHTMLBox",         "ChaoticBar",        "CircBox",
    /* Var9  */ "CircKernBar",       "CircRadBar",        "CircRotBox",        "ContrastBar",
    /* Var13 */ "ContrastBar2",      "CoverBar",          "CutOffBar",         "DensityBar",
    /* Var17 */ "DynamicBar",        "DynWordBox",        "EmbossBtn",         "FilterBox",
    /* Var21 */ "FontAngleBar",      "FontChangeBar",     "FontChangeBar2",    "FontChangeBar3",
    /* Var25 */ "FontSizeBar",       "FontSizeBar2",      "FontSizeBar3",      "FontSizeBar4",
    /* Var29 */ "IntensityBar",      "LineDistBar",       "LineDistBar2",      "LumLimitBar",
    /* Var33 */ "MacroBox",          "MacroSizeBar",      "MicroBox",          "MicroSizeBar",
    /* Var37 */ "NormalBtn",         "RandCharBox",       "RB1",               "RB2",
    /* Var41 */ "RB3",               "SatLimitBar",       "SaturationBar",     "SensitivityBar",
    /* Var45 */ "SizeBar",           "SizeBar2",          "SizeBar3",          "SizeVariationBar",
    /* Var49 */ "ThresholdBar",      "TypeWriterBox",     "VarianceBar",       "InvertBox",
    /* Var53 */ "FontSizeBar5",      "PenThickBar",       "CutOffBar2",        "HTMLShape",
    /* Var57 */ "BackShape",         "WorkShape",         "MosKernBar",        "CodecBox",
    /* Var61 */ "FuzzyBar",          "MaskRangeBar",
};
// clang-format on

struct SliderSpec {
  const char* name;
  int minimum;
  int maximum;
  // Compared with ControlDef::initial, the value a new Panel starts from.
  int initial;
  int prefix;  // language text of the read-out, 0 when it has none
};

// Every slider of the parameter pages as designed: the read-out table first, then the
// sliders whose read-outs their own pages maintain.
// clang-format off
constexpr SliderSpec kSliders[] = {
    {"SizeBar", 1, 160, 10, 113},         {"LineDistBar", 1, 128, 38, 100},
    {"FontSizeBar", 5, 256, 16, 49},      {"ChaoticBar", 0, 25, 0, 32},
    {"DynamicBar", 0, 10, 0, 44},         {"MosKernBar", -25, 25, 0, 34},
    {"DivBar", 1, 6, 1, 56},              {"FontSizeBar2", 8, 256, 16, 49},
    {"SizeBar2", 1, 160, 10, 113},        {"VarianceBar", 0, 50, 35, 124},
    {"CoverBar", 0, 50, 25, 39},          {"FontChangeBar", 0, 10, 0, 46},
    {"CutOffBar", 0, 100, 10, 40},        {"FontSizeBar3", 8, 256, 16, 49},
    {"SizeBar3", 1, 160, 10, 113},        {"FontChangeBar2", 0, 10, 8, 46},
    {"FontSizeBar4", 12, 128, 24, 49},    {"FontAngleBar", -180, 180, 0, 45},
    {"SizeVariationBar", 0, 100, 0, 116}, {"AngleVariationBar", 0, 100, 0, 30},
    {"SensitivityBar", 0, 100, 0, 112},   {"FontChangeBar3", 0, 10, 0, 46},
    {"AmountBar", 5, 100, 75, 29},        {"IntensityBar", 1, 8, 3, 59},
    {"KernBar", -10, 10, 0, 34},          {"PenThickBar", 1, 48, 8, 107},
    {"CutOffBar2", 0, 25, 10, 41},        {"TextureTransBar", 0, 255, 166, 66},
    {"TextureSizeBar", 5, 30, 10, 117},   {"ShadeAngleBar", 0, 360, 180, 23},
    {"ShadeSizeBar", 0, 25, 5, 7},
    {"DrawTransBar", 0, 100, 64, 0},      {"TransBar", 0, 100, 75, 66},
    {"BrightnessBar", -64, 128, 0, 31},   {"ContrastBar", -80, 100, 0, 37},
    {"SaturationBar", -100, 100, 0, 111}, {"ContrastBar2", -100, 100, 0, 37},
    {"ThresholdBar", 20, 235, 100, 40},   {"DensityBar", 10, 100, 50, 29},
    {"LineDistBar2", 16, 128, 32, 100},   {"LumLimitBar", 0, 100, 0, 102},
    {"SatLimitBar", 0, 100, 0, 110},      {"MacroSizeBar", 12, 256, 16, 49},
    {"MicroSizeBar", 8, 48, 10, 49},      {"FontSizeBar5", 6, 64, 12, 49},
    {"CircRadBar", 4, 50, 20, 35},        {"CircKernBar", -50, 100, 0, 34},
    {"MaskRangeBar", 0, 10, 3, 184},      {"MaskBar", 1, 10, 4, 185},
    {"FuzzyBar", 0, 10, 3, 186},          {"SpinRate", 10, 30, 24, 72},
};
// clang-format on

TEST(PanelTable, NamesAreUniqueIgnoringCase) {
  // Names are compared in lower case because findControl ignores case: two names differing only in
  // case could not both be found.
  std::set<std::string> seen;
  for (const ControlDef& d : panelControls()) {
    // This has to stop the test, since building a string_view from a null pointer is undefined.
    ASSERT_NE(d.name, nullptr);
    EXPECT_FALSE(std::string_view(d.name).empty());
    EXPECT_TRUE(seen.insert(lowered(d.name)).second) << "duplicate name " << d.name;
  }
}

TEST(PanelTable, EveryControlFollowsTheConventionsOfItsKind) {
  for (const ControlDef& d : panelControls()) {
    SCOPED_TRACE(d.name);
    // The pointers are asserted because the checks below read through radioGroup and initialText;
    // an unused text is an empty string, not null.
    ASSERT_NE(d.group, nullptr);
    ASSERT_NE(d.radioGroup, nullptr);
    ASSERT_NE(d.caption, nullptr);
    ASSERT_NE(d.initialText, nullptr);
    EXPECT_LE(d.minimum, d.initial);
    EXPECT_LE(d.initial, d.maximum);
    // A group name is present exactly when the control is a button, so either fact can be used to
    // tell them apart.
    EXPECT_EQ(isButton(d.kind), d.radioGroup[0] != '\0');
    switch (d.kind) {
      case ControlKind::CheckBox:
      case ControlKind::SpeedButton:
      case ControlKind::RadioButton:
        EXPECT_EQ(d.minimum, 0);
        EXPECT_EQ(d.maximum, 1);
        break;
      case ControlKind::List:
        // -1 stands for no item selected; the items themselves count from 0.
        EXPECT_EQ(d.minimum, -1);
        if (d.initialText[0] != '\0') {  // fixed items: one index per item
          // Items are separated by line breaks, so there is one more item than breaks. FilterBox
          // has 4 breaks, hence 5 items and a maximum of 4.
          const auto items =
              std::count(d.initialText, d.initialText + std::strlen(d.initialText), '\n') + 1;
          EXPECT_EQ(d.maximum, items - 1);
        }
        break;
      case ControlKind::Colour:
        EXPECT_EQ(d.minimum, 0);
        // A colour fills three bytes, so nothing above 0xFFFFFF is valid.
        EXPECT_EQ(d.maximum, 0xFFFFFF);
        break;
      // An edit holds text, not a number: its range is empty and it has no project value.
      case ControlKind::Edit:
        EXPECT_EQ(d.minimum, 0);
        EXPECT_EQ(d.maximum, 0);
        EXPECT_EQ(d.projectVar, 0);
        break;
      case ControlKind::Slider:
        // Strictly less, because a slider with a single position could not be moved.
        EXPECT_LT(d.minimum, d.maximum);
        break;
    }
  }
}

TEST(PanelTable, EachButtonGroupHasExactlyOneMemberDown) {
  // What the members of one group add up to; kind and page come from the first member met.
  struct Group {
    int members = 0;
    int down = 0;
    ControlKind kind;
    PanelPage page;
  };
  std::map<std::string, Group> groups;
  for (const ControlDef& d : panelControls()) {
    if (!isButton(d.kind)) continue;
    // try_emplace leaves an existing entry alone, so the first member sets the kind and page that
    // the later ones are compared with.
    auto [it, fresh] = groups.try_emplace(d.radioGroup, Group{0, 0, d.kind, d.page});
    Group& g = it->second;
    ++g.members;
    // A button's initial value is 0 or 1, so the sum is the number of members that start down.
    g.down += d.initial;
    EXPECT_EQ(g.kind, d.kind) << d.name << " mixes kinds in " << d.radioGroup;
    EXPECT_EQ(g.page, d.page) << d.name << " sits on another page than " << d.radioGroup;
  }
  EXPECT_EQ(groups.size(), 5u);
  for (const auto& [name, g] : groups) {
    // A group of one would offer no choice, as its only member could never be released.
    EXPECT_GE(g.members, 2) << name;
    EXPECT_EQ(g.down, 1) << name;
  }
  EXPECT_EQ(groups["ColorEngine"].members, 3);
  EXPECT_EQ(groups["ColorSource"].members, 3);
}

TEST(PanelTable, ProjectValuesOneToSixtyTwoEachBelongToTheirControl) {
  // Each number keeps a list of names, so that two controls claiming the same number show up
  // instead of overwriting each other.
  std::map<int, std::vector<std::string>> byVar;
  for (const ControlDef& d : panelControls()) {
    // 0 marks a control that is not stored under a project key.
    if (d.projectVar != 0) byVar[d.projectVar].push_back(d.name);
  }
  // Counted before the loop, because byVar[var] adds an empty entry for a number that is absent
  // and would change the size.
  EXPECT_EQ(byVar.size(), 62u);
  for (int var = 1; var <= 62; ++var) {
    SCOPED_TRACE("Var" + std::to_string(var));
    ASSERT_EQ(byVar[var].size(), 1u);
    // The array counts from 0, so Var1 is at index 0 and Var62 at index 61.
    EXPECT_EQ(byVar[var][0], kProjectVars[var - 1]);
  }
  EXPECT_EQ(byVar.begin()->first, 1);
  EXPECT_EQ(byVar.rbegin()->first, 62);
}

TEST(PanelTable, SlidersHaveTheirDesignedRangesDefaultsAndReadOuts) {
  // Collects the names of kSliders for the check in the other direction below.
  std::set<std::string> specified;
  for (const SliderSpec& s : kSliders) {
    SCOPED_TRACE(s.name);
    specified.insert(s.name);
    const ControlDef* d = findControl(s.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, ControlKind::Slider);
    EXPECT_EQ(d->minimum, s.minimum);
    EXPECT_EQ(d->maximum, s.maximum);
    EXPECT_EQ(d->initial, s.initial);
    EXPECT_EQ(d->captionText, s.prefix);
  }
  // The loop above finds sliders that are missing from the panel; this one finds panel sliders
  // that kSliders does not list.
  for (const ControlDef& d : panelControls()) {
    if (d.kind == ControlKind::Slider) {
      EXPECT_TRUE(specified.count(d.name)) << d.name << " is not a designed slider";
    }
  }
}

TEST(PanelTable, NonSliderControlsCarryTheirDesignedState) {
  struct Case {
    const char* name;
    ControlKind kind;
    int maximum;
    int initial;
    PanelPage page;
    const char* caption;
    const char* text;
  };
  // Colours are written as 0x00BBGGRR: 0x91ABB5 has blue 91, green AB and red B5. For a list,
  // maximum is the index of the last item, so the four items of MatchBox give 3.
  const Case cases[] = {
      {"MatchBox", ControlKind::List, 3, 0, PanelPage::Mosaic, "Match engine",
       "Luminance\nDynamic\nFixed\nDensity mask"},
      {"FilterBox", ControlKind::List, 4, 0, PanelPage::Crazy, "",
       "No filter\nPosterize\nDither\nPhotocopy\nSharpen"},
      {"CodecBox", ControlKind::List, 255, 1, PanelPage::Video, "", ""},
      {"HQBox", ControlKind::CheckBox, 1, 1, PanelPage::Mosaic, " HiQuality preview", ""},
      {"CBKern", ControlKind::CheckBox, 1, 1, PanelPage::Crazy, " Constant kerning", ""},
      {"CBbackground", ControlKind::CheckBox, 1, 1, PanelPage::Tools, " Apply background", ""},
      {"GridLayerBox", ControlKind::CheckBox, 1, 1, PanelPage::Draw, " Show grid", ""},
      {"NormalBtn", ControlKind::SpeedButton, 1, 1, PanelPage::Mosaic, "", ""},
      {"RB3", ControlKind::RadioButton, 1, 1, PanelPage::Crazy, " Picture", ""},
      {"UseXChrRadio", ControlKind::RadioButton, 1, 1, PanelPage::Text, " Use:", ""},
      {"MaskPenBtn", ControlKind::SpeedButton, 1, 1, PanelPage::DensityMask, "", ""},
      {"BackShape", ControlKind::Colour, 0xFFFFFF, 0xFFFFFF, PanelPage::Tools, "Background color",
       ""},
      {"HTMLShape", ControlKind::Colour, 0xFFFFFF, 0x000000, PanelPage::Tools, "HTML text color",
       ""},
      {"WorkShape", ControlKind::Colour, 0xFFFFFF, 0x91ABB5, PanelPage::Tools, "Workspace color",
       ""},
      {"ShadShape", ControlKind::Colour, 0xFFFFFF, 0x484848, PanelPage::Tools, "Shade color", ""},
      {"ASCIIText", ControlKind::Edit, 0, 0, PanelPage::Text, "", "<your text>"},
      {"CharEdit", ControlKind::Edit, 0, 0, PanelPage::Text, "", "x"},
      {"SignEdit", ControlKind::Edit, 0, 0, PanelPage::Draw, "", "\\|/-_',^"},
      {"WordEdit", ControlKind::Edit, 0, 0, PanelPage::Crazy, "",
       "Use CTRL+SHIFT to write this text"},
      {"FirstEdit", ControlKind::Edit, 0, 0, PanelPage::Video, "Begin", "0"},
      {"QuickEdit", ControlKind::Edit, 0, 0, PanelPage::Mosaic, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlDef* d = findControl(c.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, c.kind);
    EXPECT_EQ(d->maximum, c.maximum);
    EXPECT_EQ(d->initial, c.initial);
    EXPECT_EQ(d->page, c.page);
    // STREQ compares the characters; EXPECT_EQ on two char pointers would compare their addresses.
    EXPECT_STREQ(d->caption, c.caption);
    EXPECT_STREQ(d->initialText, c.text);
  }
  // Lists filled at run time start with room for any count.
  for (const char* name : {"MacroBox", "MicroBox", "TextureBox"}) {
    const ControlDef* d = findControl(name);
    ASSERT_NE(d, nullptr) << name;
    // The number of items is not known when the table is written, so the range starts wide and
    // setRange can narrow it later.
    EXPECT_GE(d->maximum, 65535) << name;
  }
}

TEST(PanelTable, FindControlIgnoresCaseAndRejectsNearMisses) {
  const ControlDef* d = findControl("SizeBar");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "SizeBar");
  // Compares pointers: any spelling must lead to the same table entry, not merely to an equal one.
  EXPECT_EQ(findControl("sizebar"), d);
  EXPECT_EQ(findControl("SIZEBAR"), d);
  const ControlDef* second = findControl("sizebar2");
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->name, "SizeBar2");
  // Neither a beginning of a name nor a name with something added may match.
  EXPECT_EQ(findControl("SizeBa"), nullptr);
  EXPECT_EQ(findControl("SizeBar22"), nullptr);
  EXPECT_EQ(findControl(""), nullptr);
  // The explicit length of 8 makes the terminating zero part of the name. A comparison that
  // stopped at the zero would wrongly accept it.
  EXPECT_EQ(findControl(std::string_view("SizeBar\0", 8)), nullptr);
  for (const ControlDef& c : panelControls()) EXPECT_EQ(findControl(lowered(c.name)), &c) << c.name;
}

TEST(Panel, StartsWithEveryControlAtItsInitialValue) {
  const Panel panel;
  for (const ControlDef& d : panelControls()) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(panel.value(d.name), d.initial);
    EXPECT_EQ(panel.minimum(d.name), d.minimum);
    EXPECT_EQ(panel.maximum(d.name), d.maximum);
    // Only edits carry a text of their own to compare.
    if (d.kind == ControlKind::Edit) {
      EXPECT_EQ(panel.text(d.name), d.initialText);
    }
  }
  EXPECT_TRUE(panel.checked("HQBox"));
  EXPECT_FALSE(panel.checked("CircBox"));
}

TEST(Panel, SetValueKeepsEveryKindWithinItsRange) {
  struct Case {
    const char* name;
    int set;
    int stored;
  };
  // Sliders, lists and colours take the nearest end of their range, as 161 becomes 160 for
  // SizeBar. Lists may also go down to -1, no selection.
  const Case cases[] = {
      {"SizeBar", 25, 25},
      {"SizeBar", 0, 1},
      {"SizeBar", 161, 160},
      {"FontSizeBar", 300, 256},
      {"MosKernBar", -30, -25},
      {"ShadeAngleBar", 360, 360},
      {"TextureTransBar", INT_MIN, 0},
      {"TextureTransBar", INT_MAX, 255},
      {"FilterBox", 4, 4},
      {"FilterBox", 9, 4},
      {"FilterBox", -1, -1},
      {"FilterBox", -7, -1},
      {"BackShape", 0x123456, 0x123456},
      {"BackShape", -5, 0},
      {"BackShape", 0x1000000, 0xFFFFFF},
      // Check boxes follow project files: exactly 1 checks, any other number unchecks.
      {"CircBox", 1, 1},
      {"HQBox", 2, 0},
      {"HQBox", -1, 0},
      {"HQBox", 0, 0},
  };
  for (const Case& c : cases) {
    // A new panel for each row, so that no row depends on what an earlier one stored.
    Panel panel;
    // setValue returns the value that was stored, which lets a caller see the clamping without a
    // second call.
    EXPECT_EQ(panel.setValue(c.name, c.set), c.stored) << c.name << " <- " << c.set;
    EXPECT_EQ(panel.value(c.name), c.stored) << c.name << " <- " << c.set;
  }
}

TEST(Panel, SetRangeMovesTheValueIntoTheNewRange) {
  Panel panel;
  panel.setRange("LineDistBar", 20, 128);  // FontSizeBar 40 raises the line distance minimum
  EXPECT_EQ(panel.minimum("LineDistBar"), 20);
  // 38 already lies within 20..128, so the new range leaves it alone.
  EXPECT_EQ(panel.value("LineDistBar"), 38);
  EXPECT_EQ(panel.setValue("LineDistBar", 5), 20);
  panel.setRange("LineDistBar", 64, 128);
  // Now 38 is below the minimum and is raised to 64.
  EXPECT_EQ(panel.value("LineDistBar"), 64);
  panel.setRange("LineDistBar", 1, 128);
  // Widening the range does not bring 38 back: the panel keeps only the current value.
  EXPECT_EQ(panel.value("LineDistBar"), 64);
  EXPECT_EQ(panel.setValue("LineDistBar", 1), 1);

  // A font list narrowed to the fonts found: the selection stays inside it.
  panel.setValue("MacroBox", 500);
  EXPECT_EQ(panel.value("MacroBox"), 500);
  panel.setRange("MacroBox", -1, 9);
  EXPECT_EQ(panel.maximum("MacroBox"), 9);
  // 500 is above the new maximum, so the last item, 9, becomes the selection.
  EXPECT_EQ(panel.value("MacroBox"), 9);

  // An inverted range collapses onto its minimum instead of leaving max < min.
  panel.setRange("CodecBox", -1, -5);
  // The maximum asked for, -5, is replaced by the minimum -1, which leaves -1 as the only possible
  // value.
  EXPECT_EQ(panel.maximum("CodecBox"), -1);
  EXPECT_EQ(panel.value("CodecBox"), -1);
}

TEST(Panel, PressingAButtonReleasesTheOthersOfItsGroupOnly) {
  Panel panel;
  // NormalBtn starts down in this group; pressing BlendBtn must release it.
  EXPECT_EQ(panel.setValue("BlendBtn", 1), 1);
  EXPECT_TRUE(panel.checked("BlendBtn"));
  EXPECT_FALSE(panel.checked("NormalBtn"));
  EXPECT_FALSE(panel.checked("EmbossBtn"));
  // Other groups are untouched.
  EXPECT_TRUE(panel.checked("RB3"));
  EXPECT_TRUE(panel.checked("MaskPenBtn"));

  EXPECT_EQ(panel.setValue("BlendBtn", 0), 1);  // the down member stays down
  EXPECT_TRUE(panel.checked("BlendBtn"));
  EXPECT_EQ(panel.setValue("NormalBtn", 0), 0);  // releasing an up member changes nothing
  // The 2 counts as not pressed, and EmbossBtn is up already, so BlendBtn remains the one down.
  EXPECT_EQ(panel.setValue("EmbossBtn", 2), 0);  // only exactly 1 presses

  EXPECT_EQ(panel.setValue("RB1", 1), 1);
  EXPECT_FALSE(panel.checked("RB3"));
  // Setting RB1 to 0 does not hand the group back to RB3; a member goes up only when another one
  // is pressed.
  EXPECT_EQ(panel.setValue("RB1", 0), 1);

  int down = 0;
  for (const char* b : {"NormalBtn", "EmbossBtn", "BlendBtn"}) down += panel.value(b);
  EXPECT_EQ(down, 1);
}

TEST(Panel, ProjectValuesAppliedInKeyOrderLeaveTheLastPressedButtonDown) {
  // Var3 (BlendBtn) = 1, Var19 (EmbossBtn) = 0, Var37 (NormalBtn) = 0.
  const std::map<int, int> project = {{3, 1}, {19, 0}, {37, 0}, {39, 0}, {40, 0}, {41, 0}};
  Panel panel;
  // std::map runs through its keys in ascending order. Var3 presses BlendBtn and releases
  // NormalBtn; the zeros for Var19 and Var37 then find buttons that are already up.
  for (const auto& [var, value] : project) {
    for (const ControlDef& d : panelControls()) {
      if (d.projectVar == var) panel.setValue(d.name, value);
    }
  }
  EXPECT_TRUE(panel.checked("BlendBtn"));
  EXPECT_FALSE(panel.checked("NormalBtn"));
  // All three colour sources off in a file still leave one checked.
  EXPECT_TRUE(panel.checked("RB3"));
}

TEST(Panel, EditsHoldTextAndIgnoreNumbers) {
  Panel panel;
  panel.setText("QuickEdit", "Hello\nworld");
  EXPECT_EQ(panel.text("QuickEdit"), "Hello\nworld");
  // An edit has the range 0..0, so any number gives 0 and the text stays.
  EXPECT_EQ(panel.setValue("QuickEdit", 5), 0);
  EXPECT_EQ(panel.text("QuickEdit"), "Hello\nworld");
  EXPECT_EQ(panel.text("CharEdit"), "x");
  // Asking a control that is not an edit for its text gives an empty string.
  EXPECT_EQ(panel.text("SizeBar"), "");
}

TEST(Panel, AssignParsesByKind) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    int value;  // expected value afterwards (edits: ignored)
    // Placed last with a default, so that rows expecting no warning can leave it out.
    bool warned = false;
  };
  // A refused text leaves the initial value, which is why the failing SizeBar rows expect 10.
  // Eleven nines exceed an int but still clamp to 160, while the far longer number is refused. In
  // "#00ff80" red is 00, green ff and blue 80, stored as 0x80FF00; a decimal colour such as 255 is
  // stored unchanged. Unlike sliders and lists, a colour out of range is refused, not clamped.
  const Case cases[] = {
      {"SizeBar", "25", true, 25},
      {"SizeBar", " 25 ", true, 25},
      {"SizeBar", "+25", true, 25},
      {"SizeBar", "500", true, 160, true},  // sliders and lists clamp, with a warning
      {"SizeBar", "-3", true, 1, true},
      {"SizeBar", "99999999999", true, 160, true},
      {"MosKernBar", "-25", true, -25},
      {"SizeBar", "abc", false, 10},
      {"SizeBar", "", false, 10},
      {"SizeBar", "1.5", false, 10},
      {"SizeBar", "12abc", false, 10},
      {"SizeBar", "0x10", false, 10},
      {"SizeBar", "99999999999999999999999", false, 10},
      {"FilterBox", "4", true, 4},
      {"FilterBox", "5", true, 4, true},
      {"FilterBox", "-1", true, 0, true},  // a value given by name always chooses an item
      {"MatchBox", "-1", true, 0, true},
      {"MatchBox", "3", true, 3},
      {"HQBox", "0", true, 0},
      {"HQBox", "false", true, 0},
      {"HQBox", "FALSE", true, 0},
      {"CircBox", "1", true, 1},
      {"CircBox", "true", true, 1},
      {"CircBox", "2", false, 0},
      {"CircBox", "yes", false, 0},
      {"NormalBtn", "0", true, 1},  // the down member keeps down
      {"EmbossBtn", "1", true, 1},
      {"RB2", "true", true, 1},
      {"BackShape", "#FF0000", true, 0x0000FF},  // stored as 0x00BBGGRR
      {"BackShape", "#00ff80", true, 0x80FF00},
      {"BackShape", "#123456", true, 0x563412},
      {"BackShape", "255", true, 255},
      {"BackShape", "16777215", true, 0xFFFFFF},
      {"BackShape", "16777216", false, 0xFFFFFF},
      {"BackShape", "-1", false, 0xFFFFFF},
      {"BackShape", "#FFF", false, 0xFFFFFF},
      {"BackShape", "#GG0000", false, 0xFFFFFF},
      {"BackShape", "#FF00001", false, 0xFFFFFF},
      {"BackShape", "red", false, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = '" + c.text + "'");
    Panel panel;
    std::string warning;
    // A clamped value is still a success; only the warning tells the caller that another number
    // was used.
    const Status st = panel.assign(c.name, c.text, &warning);
    EXPECT_EQ(st.isOk(), c.ok) << st.message();
    EXPECT_EQ(panel.value(c.name), c.value);
    EXPECT_EQ(!warning.empty(), c.warned) << warning;
  }
}

TEST(Panel, AssignTakesEditTextAsItIsAndNamesWithoutRegardToCase) {
  Panel panel;
  // Spaces, quotes and the equals sign all belong to the text. The warning argument may be left
  // out.
  ASSERT_TRUE(panel.assign("quickedit", "  a = b, \"c\"  "));
  EXPECT_EQ(panel.text("QuickEdit"), "  a = b, \"c\"  ");
  ASSERT_TRUE(panel.assign("QUICKEDIT", ""));
  EXPECT_EQ(panel.text("QuickEdit"), "");
  // assign presses a button by the same group rule as setValue, so NormalBtn comes up.
  ASSERT_TRUE(panel.assign("blendbtn", "1"));
  EXPECT_FALSE(panel.checked("NormalBtn"));
}

TEST(Panel, AssignReportsUnknownNamesAndBadValues) {
  Panel panel;
  // An unknown name is quoted as it was given, while a bad value is reported under the spelling of
  // the table: "sizebar" becomes SizeBar.
  EXPECT_EQ(panel.assign("XYZ", "1").message(), "Unknown control 'XYZ'");
  EXPECT_EQ(panel.assign("sizebar", "abc").message(), "Invalid value 'abc' for SizeBar");
  std::string warning;
  ASSERT_TRUE(panel.assign("FilterBox", "9", &warning));
  // The message gives the value asked for, the allowed range and the value used. The range starts
  // at 0 because assign does not accept -1, no selection, for a list.
  EXPECT_EQ(warning, "FilterBox=9 is outside 0..4; 4 is used.");

  // A hostile value is quoted only in part.
  const std::string huge(100000, 'z');
  const std::string message = panel.assign("SizeBar", huge).message();
  // The value has 100000 characters, so a message under 200 shows that it was cut.
  EXPECT_LT(message.size(), 200u);
  EXPECT_EQ(panel.value("SizeBar"), 10);
}

TEST(Panel, ListenerHearsEveryChangeByTheControlsOwnName) {
  Panel panel;
  std::vector<std::string> heard;
  // The names are copied into strings, so the list does not depend on how long the view passed in
  // stays valid.
  panel.setListener([&](std::string_view name) { heard.emplace_back(name); });

  // Called with another spelling, but the listener must receive the name as the table writes it.
  panel.setValue("sizebar", 20);
  panel.setValue("SizeBar", 20);    // no change, no call
  panel.setValue("SizeBar", 1000);  // clamped to 160: a change
  panel.setValue("SizeBar", 1000);  // still 160: none
  EXPECT_EQ(heard, (std::vector<std::string>{"SizeBar", "SizeBar"}));

  heard.clear();
  panel.setValue("BlendBtn", 1);
  // The pressed button is reported first, then the one it released. EmbossBtn was up before and
  // after, so it is not mentioned.
  EXPECT_EQ(heard, (std::vector<std::string>{"BlendBtn", "NormalBtn"}));
  heard.clear();
  // Neither call changes anything: BlendBtn is down, cannot be released by a 0, and is then
  // pressed again.
  panel.setValue("BlendBtn", 0);
  panel.setValue("BlendBtn", 1);
  EXPECT_TRUE(heard.empty());

  panel.setText("charedit", "y");
  panel.setText("CharEdit", "y");
  panel.assign("matchbox", "2");
  panel.setRange("LineDistBar", 50, 128);  // value 38 moves to 50
  panel.setRange("LineDistBar", 50, 128);
  // Three names for five calls: the repeated text and the repeated range changed nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{"CharEdit", "MatchBox", "LineDistBar"}));
}

TEST(Panel, ListenerSeesTheGroupAlreadyConsistent) {
  Panel panel;
  std::vector<int> downSeen;
  // The listener reads the panel during the call, so values must be readable and complete by then.
  panel.setListener([&](std::string_view) {
    downSeen.push_back(panel.value("NormalBtn") + panel.value("EmbossBtn") +
                       panel.value("BlendBtn"));
  });
  panel.setValue("EmbossBtn", 1);
  // Two calls, for EmbossBtn and for NormalBtn, and each sees exactly one button down. Reporting
  // between the two writes would show 2 or 0 here.
  EXPECT_EQ(downSeen, (std::vector<int>{1, 1}));
}

TEST(PanelDeathTest, UnknownNamesAreAProgrammingError) {
  Panel panel;
  // In a debug build the statement must end the process with this message. With NDEBUG it simply
  // runs, and the inner EXPECT_EQ checks the fallback: 0 for numbers, an empty string for text.
  EXPECT_DEBUG_DEATH(EXPECT_EQ(panel.value("NoSuchBar"), 0), "unknown panel control");
  EXPECT_DEBUG_DEATH(EXPECT_EQ(panel.setValue("NoSuchBar", 3), 0), "unknown panel control");
  EXPECT_DEBUG_DEATH(EXPECT_EQ(panel.text("NoSuchEdit"), ""), "unknown panel control");
}

}  // namespace
}  // namespace rw
