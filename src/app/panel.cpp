/*
 * Keeps the current value, range and text of each control in a vector that runs parallel to the
 * constant control table. A name is looked up in the table, and the row's position then selects
 * the state. setValue, setText and setRange change a state only when something differs and then
 * notify the listener. assign parses text by control kind and hands the result to these setters,
 * so clamping and button groups work alike for numbers and text. Listeners run inside the call,
 * after the new state is stored.
 */
#include "app/panel.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>

namespace rw {
namespace {

// Works only for a pointer into the table itself; a copied row would give a meaningless index.
std::size_t indexOf(const ControlDef* def) {
  return static_cast<std::size_t>(def - panelControls().data());
}

bool isButton(ControlKind kind) {
  return kind == ControlKind::SpeedButton || kind == ControlKind::RadioButton;
}

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A whole decimal integer with an optional sign; nothing else may follow.
bool parseInteger(std::string_view s, long long& out) {
  s = trimmed(s);
  // std::from_chars accepts a minus sign but no plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // "12px" stops at the p and is refused, as is a number too large for long long.
  return ec == std::errc() && end == s.data() + s.size();
}

bool parseSwitch(std::string_view s, int& out) {
  s = trimmed(s);
  if (s == "1" || equalsNoCase(s, "true")) {
    out = 1;
    return true;
  }
  if (s == "0" || equalsNoCase(s, "false")) {
    out = 0;
    return true;
  }
  return false;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or a decimal Windows colour; the result is 0x00BBGGRR.
bool parseColour(std::string_view s, int& out) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '#') {
    if (s.size() != 7) return false;
    int channel[3];
    for (int i = 0; i < 3; ++i) {
      const int hi = hexDigit(s[1 + 2 * i]);
      const int lo = hexDigit(s[2 + 2 * i]);
      if (hi < 0 || lo < 0) return false;
      channel[i] = hi * 16 + lo;
    }
    // Red goes into the low byte: "#B5AB91" gives the channels 0xB5, 0xAB, 0x91 and the result
    // 0x91ABB5.
    out = channel[0] | (channel[1] << 8) | (channel[2] << 16);
    return true;
  }
  long long v = 0;
  if (!parseInteger(s, v) || v < 0 || v > 0xFFFFFF) return false;
  out = static_cast<int>(v);
  return true;
}

// Values come from command lines and files: quote only a bounded part of them.
std::string quoted(std::string_view text) {
  constexpr std::size_t kMaxShown = 64;
  std::string q = "'";
  q.append(text.substr(0, kMaxShown));
  if (text.size() > kMaxShown) q.append("...");
  q.push_back('\'');
  return q;
}

}  // namespace

Panel::Panel() {
  const auto defs = panelControls();
  states_.reserve(defs.size());
  for (const ControlDef& d : defs) {
    // Rows are pushed in table order, which indexOf relies on. Only an edit takes its initialText
    // as content; for a list that column holds the items.
    states_.push_back(
        State{d.initial, d.minimum, d.maximum,
              d.kind == ControlKind::Edit ? std::string(d.initialText) : std::string()});
  }
}

Panel::State* Panel::state(std::string_view name) {
  const ControlDef* def = findControl(name);
  return def ? &states_[indexOf(def)] : nullptr;
}

const Panel::State* Panel::state(std::string_view name) const {
  const ControlDef* def = findControl(name);
  return def ? &states_[indexOf(def)] : nullptr;
}

void Panel::notify(std::string_view name) const {
  // Calling an empty std::function throws, so an unset listener is skipped.
  if (listener_) listener_(name);
}

int Panel::value(std::string_view name) const {
  const State* s = state(name);
  assert(s && "unknown panel control");
  return s ? s->value : 0;
}

const std::string& Panel::text(std::string_view name) const {
  static const std::string empty;
  const State* s = state(name);
  assert(s && "unknown panel control");
  return s ? s->text : empty;
}

int Panel::minimum(std::string_view name) const {
  const State* s = state(name);
  assert(s && "unknown panel control");
  return s ? s->minimum : 0;
}

int Panel::maximum(std::string_view name) const {
  const State* s = state(name);
  assert(s && "unknown panel control");
  return s ? s->maximum : 0;
}

int Panel::setValue(std::string_view name, int value) {
  const ControlDef* def = findControl(name);
  assert(def && "unknown panel control");
  if (!def) return 0;
  State& s = states_[indexOf(def)];

  switch (def->kind) {
    case ControlKind::Edit:
      return 0;  // edits carry text only

    case ControlKind::CheckBox: {
      // Only exactly 1 checks, as in project files: any other number unchecks.
      const int v = value == 1 ? 1 : 0;
      if (v != s.value) {
        s.value = v;
        notify(def->name);
      }
      return s.value;
    }

    case ControlKind::SpeedButton:
    case ControlKind::RadioButton: {
      // A group always keeps one member down: only pressing changes anything.
      if (value != 1 || s.value == 1) return s.value;
      s.value = 1;
      // The whole group is updated before the first notification, so no listener sees two members
      // down. The names wait here until then.
      std::vector<const char*> released;
      const auto defs = panelControls();
      for (std::size_t i = 0; i < defs.size(); ++i) {
        if (&defs[i] == def || !isButton(defs[i].kind) || states_[i].value == 0) continue;
        if (std::strcmp(defs[i].radioGroup, def->radioGroup) != 0) continue;
        states_[i].value = 0;
        released.push_back(defs[i].name);
      }
      notify(def->name);
      for (const char* other : released) notify(other);
      // Read after the listeners ran, so a change made by one of them shows in the result.
      return s.value;
    }

    case ControlKind::Slider:
    case ControlKind::List:
    case ControlKind::Colour: {
      // The range comes from the state and not from the table row, since setRange may have moved
      // it.
      const int v = std::clamp(value, s.minimum, s.maximum);
      if (v != s.value) {
        s.value = v;
        notify(def->name);
      }
      return s.value;
    }
  }
  return s.value;
}

void Panel::setText(std::string_view name, std::string text) {
  const ControlDef* def = findControl(name);
  assert(def && def->kind == ControlKind::Edit && "setText needs an edit control");
  if (!def || def->kind != ControlKind::Edit) return;
  State& s = states_[indexOf(def)];
  // Equal text ends here, which also stops a listener that writes back the text it was just told
  // about from looping.
  if (s.text == text) return;
  s.text = std::move(text);
  notify(def->name);
}

void Panel::setRange(std::string_view name, int minimum, int maximum) {
  const ControlDef* def = findControl(name);
  assert(def && (def->kind == ControlKind::Slider || def->kind == ControlKind::List) &&
         "setRange needs a slider or a list");
  if (!def || (def->kind != ControlKind::Slider && def->kind != ControlKind::List)) return;
  State& s = states_[indexOf(def)];
  // Crossed bounds collapse onto the minimum, because std::clamp needs low <= high: 20..5 becomes
  // 20..20.
  maximum = std::max(minimum, maximum);
  const int v = std::clamp(s.value, minimum, maximum);
  // One notification covers range and value together. A slider at 38 in 1..128 that gets the
  // minimum 50 moves to 50 and is reported once.
  if (minimum == s.minimum && maximum == s.maximum && v == s.value) return;
  s.minimum = minimum;
  s.maximum = maximum;
  s.value = v;
  notify(def->name);
}

// Parsing comes before storing, so a refused text leaves the control as it was. `warning` is
// written only when a number was clamped and is never cleared, so callers should pass it empty.
Status Panel::assign(std::string_view name, std::string_view valueText, std::string* warning) {
  const ControlDef* def = findControl(name);
  if (!def) return Status::error("Unknown control " + quoted(name));
  const auto invalid = [&](std::string_view detail = {}) {
    std::string message = "Invalid value " + quoted(valueText) + " for " + def->name;
    if (!detail.empty()) message.append(" (").append(detail).append(")");
    return Status::error(std::move(message));
  };
  const State& s = states_[indexOf(def)];
  // A number beyond a slider's or a list's range takes the nearest end, and says so. A list
  // keeps -1 (no item) for project files; a value given by name always chooses an item.
  const auto setClamped = [&](long long v, int lowest) {
    // Clamped as long long before narrowing, so SizeBar=5000000000 becomes 160 instead of losing
    // its high bits.
    const int used = static_cast<int>(std::clamp<long long>(v, lowest, s.maximum));
    if (used != v && warning != nullptr) {
      *warning = std::string(def->name) + "=" + std::to_string(v) + " is outside " +
                 std::to_string(lowest) + ".." + std::to_string(s.maximum) + "; " +
                 std::to_string(used) + " is used.";
    }
    setValue(def->name, used);
    return Status::ok();
  };

  switch (def->kind) {
    case ControlKind::Slider: {
      long long v = 0;
      if (!parseInteger(valueText, v)) return invalid();
      return setClamped(v, s.minimum);
    }
    case ControlKind::List: {
      long long v = 0;
      if (!parseInteger(valueText, v)) return invalid();
      // With a list range of -1..4, the text "-1" gives item 0 and a warning.
      return setClamped(v, std::max(0, s.minimum));
    }
    case ControlKind::CheckBox:
    case ControlKind::SpeedButton:
    case ControlKind::RadioButton: {
      int v = 0;
      if (!parseSwitch(valueText, v)) return invalid("expected 0, 1, true or false");
      // "0" for the button that is down succeeds without effect, because setValue keeps one member
      // of the group down.
      setValue(def->name, v);
      return Status::ok();
    }
    case ControlKind::Colour: {
      int v = 0;
      if (!parseColour(valueText, v)) return invalid("expected #RRGGBB");
      setValue(def->name, v);
      return Status::ok();
    }
    case ControlKind::Edit:
      setText(def->name, std::string(valueText));
      return Status::ok();
  }
  return invalid();
}

}  // namespace rw
