// Panel: every value-carrying control of every parameter page, as data. The GUI binds
// widgets to it, projects and the command line read and write it, engines read it at the
// start of a run. One table (panel_table.cpp) declares the controls.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace rw {

enum class ControlKind {
  Slider,       // integer position within [minimum, maximum]
  CheckBox,     // 0 / 1
  SpeedButton,  // 0 / 1, member of a group of which exactly one is down
  RadioButton,  // 0 / 1, member of a group of which exactly one is checked
  List,         // selected item index from 0, -1 for none
  Colour,       // Windows colour 0x00BBGGRR
  Edit,         // free text (quick text, text-art characters, ...)
};

enum class PanelPage { Mosaic, Ascii, Word, Crazy, Draw, Text, Video, Tools, DensityMask, Pdf };

struct ControlDef {
  const char* name;         // control name as the program uses it: "SizeBar", "HQBox", ...
  ControlKind kind;
  int minimum;              // sliders: range; check/speed/radio: 0; list: -1; colour: 0
  int maximum;              // sliders: range; check/speed/radio: 1; list: item count - 1
                            // (or a large bound for lists filled at run time); colour: 0xFFFFFF
  int initial;              // initial position / state / index / colour
  PanelPage page;
  const char* group;        // caption of the group box it sits in ("" when none)
  int captionText;          // language text number of its caption or read-out prefix, 0 if none
  int projectVar;           // Var number 1..62 in project files, 0 if not stored
  const char* radioGroup;   // group name for SpeedButton/RadioButton members, "" otherwise
  const char* caption;      // the form's own caption text (English), "" if none
  const char* initialText;  // Edit: initial text; List: items joined by '\n' when fixed
};

// The whole table, in a stable order.
std::span<const ControlDef> panelControls();
const ControlDef* findControl(std::string_view name);  // case-insensitive

class Panel {
 public:
  Panel();  // every control at its initial value

  int value(std::string_view name) const;     // unknown name: 0 (and a debug assertion)
  bool checked(std::string_view name) const { return value(name) == 1; }
  const std::string& text(std::string_view name) const;

  // Slider values are clamped into range; setting a speed or radio button to 1 releases
  // the other members of its group; setting the down member to 0 is ignored (a group
  // always keeps one member down). Returns the value actually stored.
  // Lists and colours are clamped as well; a check box is checked by exactly 1 and
  // unchecked by any other number (as project files store it); edits ignore numbers.
  // An unknown name is a programming error: no effect, and a debug assertion.
  int setValue(std::string_view name, int value);
  void setText(std::string_view name, std::string text);
  void setRange(std::string_view name, int minimum, int maximum);  // e.g. LineDistBar minimum
  int minimum(std::string_view name) const;
  int maximum(std::string_view name) const;

  // "--set Name=Value" and similar: parses by kind (check boxes 0/1, lists by index,
  // colours "#RRGGBB", edits as text). Unknown names and unparsable values are errors. A
  // slider or list number outside the range (for lists 0..last item) takes the nearest end
  // and `warning` says so.
  Status assign(std::string_view name, std::string_view valueText,
                std::string* warning = nullptr);

  // Called after any change with the control's name (the GUI listens).
  using Listener = std::function<void(std::string_view name)>;
  void setListener(Listener listener) { listener_ = std::move(listener); }

 private:
  struct State {
    int value;
    int minimum;
    int maximum;
    std::string text;
  };
  State* state(std::string_view name);
  const State* state(std::string_view name) const;
  void notify(std::string_view name) const;

  std::vector<State> states_;  // parallel to panelControls()
  Listener listener_;
};

}  // namespace rw
