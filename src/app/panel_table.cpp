// The control table: every value-carrying control of the parameter pages, one line each,
// grouped by page in panel order. Ranges and initial values are those of the main form.
// `captionText` is the language text that names the control: the caption of a check box or
// radio button, the prefix of a slider's read-out, the label of a list, swatch or edit, the
// hint of a glyph-only speed button. For ASCIIText and WordEdit it is their content, which
// the language loader rewrites. Lists filled at run time carry kRuntimeItems as maximum
// until their owner narrows it with Panel::setRange.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "app/panel.h"

namespace rw {
namespace {

// Large enough that clamping lets through an index given before the list is filled: MacroBox=12 is
// stored as 12 while the range is still -1..65535. When Panel::setRange later sets the real last
// index, say 7, the same call pulls the stored 12 down to 7 and notifies the listener.
constexpr int kRuntimeItems = 65535;
// Highest Windows colour, with the top byte clear; setValue clamps to it and turns a negative
// number into 0. Initial colours in the table use the same byte order, the reverse of web
// notation: WorkShape's 0x91ABB5 has red 0xB5, green 0xAB and blue 0x91, which a command line
// writes as #B5AB91.
constexpr int kRgb = 0xFFFFFF;

// Group boxes, with their captions exactly as the form spells them.
constexpr const char* kNone = "";
// The leading blank belongs to the caption, so a comparison with the group field must include it.
// SizeBar starts at position 10 beside the caption 1.0x, so its range 1..160 counts steps and not
// whole multiples. MosKernBar runs -25..25, so its 0 is the middle of the range and not its end.
constexpr const char* kTmSettings = " Text Mosaic settings";
// MatchBox has the maximum 3 for the four items of kMatchItems, so the two must change together.
// MatchBox, WordBox, HQBox, QuickBox and QuickEdit have Var 0 and stay out of project files, while
// the rest of this box is stored.
constexpr const char* kTmOptions = "Text Mosaic options";
// The four controls here all have a Var number, so project files carry the circle settings as a
// whole. CircKernBar takes its prefix from text 34 like MosKernBar but runs -50..100, so a value
// moved from here to there can be cut: 60 arrives as 25.
constexpr const char* kCircle = "Circle settings";
// FontSizeBar2 begins at 8 where FontSizeBar on the Mosaic page allows 5, so FontSizeBar2=6 is
// stored as 8 with a warning. Both sliders share the language texts of their Mosaic twins, 113 and
// 49, but have Var numbers of their own, 46 and 26, which keeps the pages apart in project files.
constexpr const char* kAsciiSettings = "ASCII Art settings";
// Positions are not always per cent. CoverBar starts at 25 beside "Coverage: 50%" and VarianceBar
// at 35 beside "Variance: 70%", so the figure shown is twice the position, over a range of 0..50.
// CutOffBar runs 0..100 and starts at 10 beside 10%, one per cent a step.
constexpr const char* kTextOptions = "Text options";
// This box makes up the whole Word page and holds sliders only, each stored under its own Var
// number. Several have a lower end well above zero, and smaller values are raised to it:
// LineDistBar2=5 is stored as 16 and DensityBar=0 as 10.
constexpr const char* kWordArt = "Word art";
// FontAngleBar is signed, -180..180. Angles are clamped and not wrapped, so 270 becomes 180 and
// not -90; a caller that counts 0..360 has to convert first.
constexpr const char* kFontDynamics = "Font dynamics";
// None of the three controls here has a Var number, so project files do not store them.
// ShadeAngleBar counts 0..360 without a sign, unlike FontAngleBar: -90 is clamped to 0 and has to
// be given as 270.
constexpr const char* kShade = "Shade settings";
// WordEdit has 0 for minimum, maximum and initial because edits ignore numbers; its content starts
// from the initialText column. SensitivityBar and FontChangeBar3 are stored in project files,
// whereas KernBar, CBKern and WordEdit have Var 0.
constexpr const char* kAdvanced = "Advanced settings";
// IntensityBar has the minimum 1, so filtering is switched off through FilterBox item 0, "No
// filter", and not through an intensity of 0. The six controls of this box all have Var numbers.
constexpr const char* kAutomation = "Automation settings";
// Caption of the box only. The buttons inside are tied together by kSourceGroup, so rewording this
// text leaves their behaviour alone. HSVBox sits beside them but is a colour, so pressing RB1, RB2
// or RB3 does not change its value.
constexpr const char* kColorSource = "Color source";
// FontSizeBar5 ends at 64, while the font sliders of the Mosaic, Ascii and Word pages reach 256. A
// size carried over from those pages can therefore shrink: 100 is stored as 64.
constexpr const char* kSizeSettings = "Size settings";
// The three layer switches are check boxes and not a button group, so they can all be on, as at
// the start, or all off. SignEdit's initial text has an escaped backslash in the source: nine
// typed characters give eight stored ones, the first being a single backslash.
constexpr const char* kLayerQuality = "Layer & quality settings";
// Starts with a blank, like kTmSettings, and covers the whole Text page. MacroBox and MicroBox
// begin at -1, no item chosen. Panel::assign cannot bring them back there, since it raises a
// negative index to 0; Panel::setValue can, because it clamps to the range's own minimum of -1.
constexpr const char* kTextArt = " Text Art settings";
// The texts of both buttons, 151 and 152, lie in the range 146..152 to which padCaptionTexts adds
// a leading blank, which matches the blank in the captions given here.
constexpr const char* kMovieArt = "Type of movie art";
// FirstEdit and LastEdit start as "0" but are edits, so the panel stores whatever text it gets;
// code that reads them has to parse it and cope with words or nothing at all. SpinRate is a slider
// and stays within 10..30.
constexpr const char* kMediaInfo = "Media info & settings";
// Only the switch ApplyFXBox sits here. The data points themselves are held in FxTable and are not
// panel values, so they need no rows in this table.
constexpr const char* kFxPoints = "FX data points";
// CodecBox has the bound 255 instead of kRuntimeItems and starts at index 1, the second item. Its
// initialText is empty, so the table itself names no codec.
constexpr const char* kCodecs = "Available codecs";
// Two leading blanks here, against one in kTmSettings. BrightnessBar runs -64..128 and ContrastBar
// -80..100; only SaturationBar is symmetric. ContrastBar2 on the Word page reaches -100, so
// copying that value into ContrastBar gives -80.
constexpr const char* kColorCorrection = "  Color correction";
// The controls here have Var 0 and stay out of project files. TextureTransBar runs 0..255, whereas
// TransBar and DrawTransBar run 0..100, so a value has to be rescaled before it moves between
// them: a full 255 would otherwise be cut to 100.
constexpr const char* kTextures = "Textures";
// BackShape, HTMLShape and WorkShape are stored in project files; ShadShape and CBbackground are
// not. White, black and the grey 0x484848 read the same in either byte order, so WorkShape is the
// swatch whose initial value would show a mix-up of red and blue.
constexpr const char* kColorSettings = "Color settings";
// URLBox and URL differ only by the suffix, and a lookup matches whole names, so "url" finds the
// edit and never the check box.
constexpr const char* kUrl = "URL settings";

// Button groups of which exactly one member is down.
constexpr const char* kEngineGroup = "ColorEngine";
// RB3 is the member that starts at 1. The Panel constructor copies the initial column as it
// stands, so exactly one row of a group must hold 1. With none, no button would be down until the
// first press; with two, both would stay down until another member is pressed.
constexpr const char* kSourceGroup = "ColorSource";
// Members are found by comparing this name as text, across all pages and boxes, so two independent
// groups must not share a name. Pressing OwnChrRadio releases UseXChrRadio, and the listener hears
// of the pressed button first.
constexpr const char* kCharsGroup = "TextArtChars";
// Even with two members, 0 does not act as a switch: setting VidRadio1 to 0 while it is down is
// ignored. To change over, set VidRadio2 to 1, which releases VidRadio1.
constexpr const char* kMovieGroup = "MovieArt";
// The three members have Var 0, so the chosen tool is not kept in project files, and a new Panel
// starts with MaskPenBtn down.
constexpr const char* kToolGroup = "MaskTool";

// Fixed list items. The density-mask match engine is part of the list from the start; the
// language loader refills all four items with translated texts.
constexpr const char* kMatchItems = "Luminance\nDynamic\nFixed\nDensity mask";
// An item's index is its place between the line breaks: "No filter" is 0 and "Sharpen" is 4. Four
// breaks make five items, hence FilterBox's maximum of 4; a sixth item needs 5 there, or clamping
// turns its index back into 4. FilterBox is stored as Var 20, so an item inserted in the middle
// changes what saved indexes select.
constexpr const char* kFilterItems = "No filter\nPosterize\nDither\nPhotocopy\nSharpen";

using enum ControlKind;
using enum PanelPage;

// clang-format off
constexpr ControlDef kControls[] = {
    // name               kind      minimum        maximum   initial  page         group           text# var  radioGroup    caption                         initialText
    // Mosaic
    {"SizeBar",           Slider,         1,           160,       10, Mosaic,      kTmSettings,      113, 45, "",           "Size multiplier: 1.0x",        ""},
    {"LineDistBar",       Slider,         1,           128,       38, Mosaic,      kTmSettings,      100, 30, "",           "Line distance: 38",            ""},
    {"FontSizeBar",       Slider,         5,           256,       16, Mosaic,      kTmSettings,       49, 25, "",           "Font size: 16",                ""},
    {"ChaoticBar",        Slider,         0,            25,        0, Mosaic,      kTmSettings,       32,  7, "",           "Chaoticness: 0",               ""},
    {"DynamicBar",        Slider,         0,            10,        0, Mosaic,      kTmSettings,       44, 17, "",           "Dynamics: 0",                  ""},
    {"MosKernBar",        Slider,       -25,            25,        0, Mosaic,      kTmSettings,       34, 59, "",           "Kerning: 0",                   ""},
    {"MatchBox",          List,          -1,             3,        0, Mosaic,      kTmOptions,        90,  0, "",           "Match engine",                 kMatchItems},
    {"NormalBtn",         SpeedButton,    0,             1,        1, Mosaic,      kTmOptions,       316, 37, kEngineGroup, "",                             ""},
    {"EmbossBtn",         SpeedButton,    0,             1,        0, Mosaic,      kTmOptions,       317, 19, kEngineGroup, "",                             ""},
    {"BlendBtn",          SpeedButton,    0,             1,        0, Mosaic,      kTmOptions,       318,  3, kEngineGroup, "",                             ""},
    {"FontChangeBar",     Slider,         0,            10,        0, Mosaic,      kTmOptions,        46, 22, "",           "Font change: 0",               ""},
    {"DynWordBox",        CheckBox,       0,             1,        0, Mosaic,      kTmOptions,        17, 18, "",           " Dynamic words",               ""},
    {"RandCharBox",       CheckBox,       0,             1,        0, Mosaic,      kTmOptions,        25, 38, "",           " Random chars",                ""},
    {"WordBox",           CheckBox,       0,             1,        0, Mosaic,      kTmOptions,       179,  0, "",           " Keep words",                  ""},
    {"HQBox",             CheckBox,       0,             1,        1, Mosaic,      kTmOptions,        19,  0, "",           " HiQuality preview",           ""},
    {"QuickBox",          CheckBox,       0,             1,        0, Mosaic,      kTmOptions,        24,  0, "",           " Use QuickText:",              ""},
    {"QuickEdit",         Edit,           0,             0,        0, Mosaic,      kTmOptions,         0,  0, "",           "",                             ""},
    {"CircBox",           CheckBox,       0,             1,        0, Mosaic,      kCircle,           14,  8, "",           " Apply circular text",         ""},
    {"CircRadBar",        Slider,         4,            50,       20, Mosaic,      kCircle,           35, 10, "",           "Circle density: 20",           ""},
    {"CircKernBar",       Slider,       -50,           100,        0, Mosaic,      kCircle,           34,  9, "",           "Kerning: 0",                   ""},
    {"CircRotBox",        CheckBox,       0,             1,        0, Mosaic,      kCircle,           15, 11, "",           " Don't rotate the characters", ""},
    // Ascii
    {"SizeBar2",          Slider,         1,           160,       10, Ascii,       kAsciiSettings,   113, 46, "",           "Size multiplier: 1.0x",        ""},
    {"FontSizeBar2",      Slider,         8,           256,       16, Ascii,       kAsciiSettings,    49, 26, "",           "Font size: 16",                ""},
    {"CoverBar",          Slider,         0,            50,       25, Ascii,       kTextOptions,      39, 14, "",           "Coverage: 50%",                ""},
    {"VarianceBar",       Slider,         0,            50,       35, Ascii,       kTextOptions,     124, 51, "",           "Variance: 70%",                ""},
    {"CutOffBar",         Slider,         0,           100,       10, Ascii,       kTextOptions,      40, 15, "",           "Cut-off: 10%",                 ""},
    {"BlokBox",           CheckBox,       0,             1,        0, Ascii,       kTextOptions,      11,  4, "",           " Use block characters",        ""},
    {"TypeWriterBox",     CheckBox,       0,             1,        0, Ascii,       kTextOptions,      27, 50, "",           " Use typewriter font",         ""},
    {"BWHTMLBox",         CheckBox,       0,             1,        0, Ascii,       kTextOptions,      13,  6, "",           " Black and white HTML",        ""},
    {"CBCompensate",      CheckBox,       0,             1,        0, Ascii,       kTextOptions,     104,  0, "",           " Compensate for HTML height",  ""},
    {"NoteBox",           CheckBox,       0,             1,        0, Ascii,       kTextOptions,       3,  0, "",           " Open in notepad",             ""},
    {"HTMLBox",           CheckBox,       0,             1,        0, Ascii,       kTextOptions,      20,  0, "",           " Open in internet browser",    ""},
    // Word
    {"SizeBar3",          Slider,         1,           160,       10, Word,        kWordArt,         113, 47, "",           "Size multiplier: 1.0x",        ""},
    {"FontSizeBar3",      Slider,         8,           256,       16, Word,        kWordArt,          49, 27, "",           "Font size: 16",                ""},
    {"FontChangeBar2",    Slider,         0,            10,        8, Word,        kWordArt,          46, 23, "",           "Font change: 0",               ""},
    {"ContrastBar2",      Slider,      -100,           100,        0, Word,        kWordArt,          37, 13, "",           "Contrast: 0%",                 ""},
    {"ThresholdBar",      Slider,        20,           235,      100, Word,        kWordArt,          40, 49, "",           "Cut-off: 10%",                 ""},
    {"DensityBar",        Slider,        10,           100,       50, Word,        kWordArt,          29, 16, "",           "Density: 75%",                 ""},
    {"LineDistBar2",      Slider,        16,           128,       32, Word,        kWordArt,         100, 31, "",           "Line distance: 38",            ""},
    // Crazy
    {"FontSizeBar4",      Slider,        12,           128,       24, Crazy,       kFontDynamics,     49, 28, "",           "Font size: 24",                ""},
    {"SizeVariationBar",  Slider,         0,           100,        0, Crazy,       kFontDynamics,    116, 48, "",           "Size variation: 0%",           ""},
    {"FontAngleBar",      Slider,      -180,           180,        0, Crazy,       kFontDynamics,     45, 21, "",           "Font angle: 0°",               ""},
    {"AngleVariationBar", Slider,         0,           100,        0, Crazy,       kFontDynamics,     30,  2, "",           "Angle variation: 0%",          ""},
    {"CBShade",           CheckBox,       0,             1,        0, Crazy,       kShade,            38,  0, "",           " Apply shade",                 ""},
    {"ShadeAngleBar",     Slider,         0,           360,      180, Crazy,       kShade,            23,  0, "",           "Shade angle: 0°",              ""},
    {"ShadeSizeBar",      Slider,         0,            25,        5, Crazy,       kShade,             7,  0, "",           "Shade size: 0%",               ""},
    {"SensitivityBar",    Slider,         0,           100,        0, Crazy,       kAdvanced,        112, 44, "",           "Lumen effect: 0%",             ""},
    {"FontChangeBar3",    Slider,         0,            10,        0, Crazy,       kAdvanced,         46, 24, "",           "Font change: 0",               ""},
    {"KernBar",           Slider,       -10,            10,        0, Crazy,       kAdvanced,         34,  0, "",           "Kerning: 0",                   ""},
    {"CBKern",            CheckBox,       0,             1,        1, Crazy,       kAdvanced,        181,  0, "",           " Constant kerning",            ""},
    {"WordEdit",          Edit,           0,             0,        0, Crazy,       kAdvanced,         28,  0, "",           "",                             "Use CTRL+SHIFT to write this text"},
    {"AmountBar",         Slider,         5,           100,       75, Crazy,       kAutomation,       29,  1, "",           "Density: 75%",                 ""},
    {"FilterBox",         List,          -1,             4,        0, Crazy,       kAutomation,        0, 20, "",           "",                             kFilterItems},
    {"IntensityBar",      Slider,         1,             8,        3, Crazy,       kAutomation,       59, 29, "",           "Filter intensity: 3",          ""},
    {"LumLimitBar",       Slider,         0,           100,        0, Crazy,       kAutomation,      102, 32, "",           "Luminance limit: 0%",          ""},
    {"SatLimitBar",       Slider,         0,           100,        0, Crazy,       kAutomation,      110, 42, "",           "Saturation limit: 0%",         ""},
    {"InvertBox",         CheckBox,       0,             1,        0, Crazy,       kAutomation,       21, 52, "",           " Invert limits",               ""},
    {"RB1",               RadioButton,    0,             1,        0, Crazy,       kColorSource,     147, 39, kSourceGroup, " Color select",                ""},
    {"RB2",               RadioButton,    0,             1,        0, Crazy,       kColorSource,     148, 40, kSourceGroup, " Random",                      ""},
    {"RB3",               RadioButton,    0,             1,        1, Crazy,       kColorSource,     149, 41, kSourceGroup, " Picture",                     ""},
    {"HSVBox",            Colour,         0,          kRgb,        0, Crazy,       kColorSource,       0,  0, "",           "",                             ""},
    {"TransBar",          Slider,         0,           100,       75, Crazy,       kNone,             66,  0, "",           "Transparency",                 ""},
    // Draw
    {"FontSizeBar5",      Slider,         6,            64,       12, Draw,        kSizeSettings,     49, 53, "",           "Font size: 16",                ""},
    {"PenThickBar",       Slider,         1,            48,        8, Draw,        kSizeSettings,    107, 54, "",           "Pen thickness: 9",             ""},
    {"CutOffBar2",        Slider,         0,            25,       10, Draw,        kLayerQuality,     41, 55, "",           "Sharpness: 10",                ""},
    {"DrawTransBar",      Slider,         0,           100,       64, Draw,        kLayerQuality,      0,  0, "",           "",                             ""},
    {"DrawLayerBox",      CheckBox,       0,             1,        1, Draw,        kLayerQuality,     16,  0, "",           " Show drawn lines",            ""},
    {"TextLayerBox",      CheckBox,       0,             1,        1, Draw,        kLayerQuality,     26,  0, "",           " Show text art",               ""},
    {"GridLayerBox",      CheckBox,       0,             1,        1, Draw,        kLayerQuality,     18,  0, "",           " Show grid",                   ""},
    {"SignEdit",          Edit,           0,             0,        0, Draw,        kLayerQuality,      0,  0, "",           "",                             "\\|/-_',^"},
    // Text
    {"ASCIIText",         Edit,           0,             0,        0, Text,        kTextArt,         178,  0, "",           "",                             "<your text>"},
    {"CharEdit",          Edit,           0,             0,        0, Text,        kTextArt,           0,  0, "",           "",                             "x"},
    {"OwnChrRadio",       RadioButton,    0,             1,        0, Text,        kTextArt,         146,  0, kCharsGroup,  "Use own characters",           ""},
    {"UseXChrRadio",      RadioButton,    0,             1,        1, Text,        kTextArt,         150,  0, kCharsGroup,  " Use:",                        ""},
    {"MacroBox",          List,          -1, kRuntimeItems,       -1, Text,        kTextArt,          89, 33, "",           "Macro font",                   ""},
    {"MicroBox",          List,          -1, kRuntimeItems,       -1, Text,        kTextArt,          91, 35, "",           "Micro font",                   ""},
    {"MacroSizeBar",      Slider,        12,           256,       16, Text,        kTextArt,          49, 34, "",           "Font size: 16",                ""},
    {"MicroSizeBar",      Slider,         8,            48,       10, Text,        kTextArt,          49, 36, "",           "Font size: 16",                ""},
    {"BoldBox",           CheckBox,       0,             1,        0, Text,        kTextArt,          12,  0, "",           "Bold",                         ""},
    {"ItalicBox",         CheckBox,       0,             1,        0, Text,        kTextArt,          22,  0, "",           "Italic",                       ""},
    {"ASCIIVwBox",        CheckBox,       0,             1,        0, Text,        kTextArt,           9,  0, "",           " ASCII view",                  ""},
    // Video
    {"VidRadio1",         RadioButton,    0,             1,        1, Video,       kMovieArt,        151,  0, kMovieGroup,  " Text mosaic",                 ""},
    {"VidRadio2",         RadioButton,    0,             1,        0, Video,       kMovieArt,        152,  0, kMovieGroup,  " ASCII art",                   ""},
    {"SpinRate",          Slider,        10,            30,       24, Video,       kMediaInfo,        72,  0, "",           "FPS",                          ""},
    {"FirstEdit",         Edit,           0,             0,        0, Video,       kMediaInfo,        73,  0, "",           "Begin",                        "0"},
    {"LastEdit",          Edit,           0,             0,        0, Video,       kMediaInfo,        74,  0, "",           "End",                          "0"},
    {"ApplyFXBox",        CheckBox,       0,             1,        0, Video,       kFxPoints,         47,  0, "",           " Apply the effects",           ""},
    {"CodecBox",          List,          -1,           255,        1, Video,       kCodecs,            0, 60, "",           "",                             ""},
    // Tools
    {"BrightnessBar",     Slider,       -64,           128,        0, Tools,       kColorCorrection,  31,  5, "",           "Brightness: 0%",               ""},
    {"ContrastBar",       Slider,       -80,           100,        0, Tools,       kColorCorrection,  37, 12, "",           "Contrast: 0%",                 ""},
    {"SaturationBar",     Slider,      -100,           100,        0, Tools,       kColorCorrection, 111, 43, "",           "Saturation: 0%",               ""},
    {"TextureBox",        List,          -1, kRuntimeItems,        0, Tools,       kTextures,         96,  0, "",           "Available textures",           ""},
    {"BlackWhiteBox",     CheckBox,       0,             1,        0, Tools,       kTextures,         10,  0, "",           " b/w",                         ""},
    {"TextureTransBar",   Slider,         0,           255,      166, Tools,       kTextures,         66,  0, "",           "Transparency: 50%",            ""},
    {"TextureSizeBar",    Slider,         5,            30,       10, Tools,       kTextures,        117,  0, "",           "Size: 1.0x",                   ""},
    {"BackShape",         Colour,         0,          kRgb, 0xFFFFFF, Tools,       kColorSettings,    87, 57, "",           "Background color",             ""},
    {"HTMLShape",         Colour,         0,          kRgb, 0x000000, Tools,       kColorSettings,    92, 56, "",           "HTML text color",              ""},
    {"WorkShape",         Colour,         0,          kRgb, 0x91ABB5, Tools,       kColorSettings,    75, 58, "",           "Workspace color",              ""},
    {"ShadShape",         Colour,         0,          kRgb, 0x484848, Tools,       kColorSettings,    42,  0, "",           "Shade color",                  ""},
    {"CBbackground",      CheckBox,       0,             1,        1, Tools,       kColorSettings,   162,  0, "",           " Apply background",            ""},
    {"URLBox",            CheckBox,       0,             1,        0, Tools,       kUrl,               0,  0, "",           "URL",                          ""},
    {"URL",               Edit,           0,             0,        0, Tools,       kUrl,               0,  0, "",           "",                             "https://"},
    // DensityMask
    {"MaskRangeBar",      Slider,         0,            10,        3, DensityMask, kNone,            184, 62, "",           "Range: 3",                     ""},
    {"MaskBar",           Slider,         1,            10,        4, DensityMask, kNone,            185,  0, "",           "Pen: 4",                       ""},
    {"FuzzyBar",          Slider,         0,            10,        3, DensityMask, kNone,            186, 61, "",           "Fuzziness: 4",                 ""},
    {"MaskPenBtn",        SpeedButton,    0,             1,        1, DensityMask, kNone,              0,  0, kToolGroup,   "",                             ""},
    {"MaskEraseBtn",      SpeedButton,    0,             1,        0, DensityMask, kNone,              0,  0, kToolGroup,   "",                             ""},
    {"MaskFillBtn",       SpeedButton,    0,             1,        0, DensityMask, kNone,              0,  0, kToolGroup,   "",                             ""},
    // Pdf
    {"DivBar",            Slider,         1,             6,        1, Pdf,         kNone,             56,  0, "",           "Divisions: 1",                 ""},
};
// clang-format on

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns -1, 0 or 1 with A..Z folded to lower case, independent of the locale. nameOrder sorts
// with it and findControl searches with it; the two have to agree, or the binary search would miss
// rows that exist.
int compareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = lowerAscii(a[i]);
    const char y = lowerAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // Up to here one name is a prefix of the other, and the shorter goes first: "SizeBar" against
  // "SizeBar2" agrees over seven characters and gives -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Table positions ordered by name without regard to case, built once on first use.
const std::vector<std::size_t>& nameOrder() {
  // C++ guarantees that a function-local static is initialised by one thread even when several
  // arrive together; later calls only read it.
  static const std::vector<std::size_t> order = [] {
    std::vector<std::size_t> v(std::size(kControls));
    // Positions are sorted and the rows stay put, because Panel keeps its states by table
    // position.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = i;
    std::sort(v.begin(), v.end(), [](std::size_t a, std::size_t b) {
      // With case folded, the order begins AmountBar, AngleVariationBar, ApplyFXBox, ASCIIText. A
      // plain comparison would put ASCIIText first, as 'S' sorts before 'm', and a search for
      // "asciitext" could go astray.
      return compareNoCase(kControls[a].name, kControls[b].name) < 0;
    });
    return v;
  }();
  return order;
}

}  // namespace

// The span refers to constant static data and stays valid for the whole run. A row's position is
// also its index into Panel's states. The Var numbers 1..62 each occur exactly once, so a row must
// not reuse one.
std::span<const ControlDef> panelControls() { return kControls; }

// Binary search through nameOrder. The result points into kControls itself and not to a copy, as
// panel.cpp subtracts the table's start from it to get an index; null means that no control has
// this name.
const ControlDef* findControl(std::string_view name) {
  const auto& order = nameOrder();
  const auto it = std::lower_bound(
      order.begin(), order.end(), name,
      [](std::size_t i, std::string_view n) { return compareNoCase(kControls[i].name, n) < 0; });
  // lower_bound yields the first name not less than the wanted one, which need not be equal.
  // "SizeBar9" lands on SizeVariationBar and is refused here, and a name beyond the last row gives
  // end(), which must be tested before it is dereferenced.
  if (it == order.end() || compareNoCase(kControls[*it].name, name) != 0) return nullptr;
  return &kControls[*it];
}

}  // namespace rw
