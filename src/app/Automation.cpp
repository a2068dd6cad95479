/*
 * Plays a text script against the running game by feeding it input and checking what it shows.
 * ParseScript turns each line into a ScriptStep and collects all errors with their line numbers;
 * ScriptRunner then works through the steps from BeforeFrame, called once per frame. Where it
 * stands is kept between frames in the step index, a phase within the step and the step's start
 * time, which Next resets together. Anything that needs the window or the interface goes through
 * the hooks, and a hook may be absent in a headless run.
 */
#include "app/Automation.h"

#include <optional>
#include <sstream>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIEventSystem.h"

namespace brim {
namespace {

// "\r" counts as blank because getline splits at "\n" only; without it, scripts with Windows line
// ends would carry a "\r" into their last argument.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The whole text must be a number: for "1.5s" stof uses 3 of 4 characters, so it is refused. Empty
// or out-of-range text makes stof throw, which also ends as false. `out` may have been overwritten
// even when the result is false.
bool ParseSeconds(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size() && out >= 0.0f;
  } catch (...) {
    return false;
  }
}

// Reads one path from the front of `s`: a double-quoted string, or a run of characters up to
// the first unescaped space. `rest` gets what follows, trimmed. False (with `error`) on an
// unterminated quote or a lone escape at the end.
bool ReadPath(const std::string& s, std::string& path, std::string& rest, std::string& error) {
  path.clear();
  size_t i = 0;
  const bool quoted = !s.empty() && s[0] == '"';
  if (quoted) ++i;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\') {
      if (i + 1 >= s.size()) {
        error = "a backslash at the end of the path escapes nothing";
        return false;
      }
      path += s[++i];
      continue;
    }
    if (quoted && c == '"') {
      rest = Trim(s.substr(i + 1));
      return true;
    }
    if (!quoted && (c == ' ' || c == '\t')) break;
    path += c;
  }
  // The loop returns at a closing quote, so a quoted path that gets here ran to the end without
  // one.
  if (quoted) {
    error = "the quoted path has no closing quote";
    return false;
  }
  rest = i < s.size() ? Trim(s.substr(i)) : "";
  return true;
}

// A path that is a step's only argument: quoted or escaped as above, or else the whole rest
// of the line as written.
bool ReadOnlyPath(const std::string& s, std::string& path, std::string& error) {
  std::string rest;
  // With no quote or backslash the text is taken whole, so 'tap Main Menu/Play' needs no quoting,
  // whereas ReadPath would stop at the first space.
  const bool special = s.find_first_of("\"\\") != std::string::npos;
  if (!special) {
    path = s;
    return true;
  }
  if (!ReadPath(s, path, rest, error)) return false;
  if (!rest.empty()) {
    error = "unexpected text after the path: '" + rest + "'";
    return false;
  }
  return true;
}

// Names are matched exactly, including case. The error text of the pad command lists them by hand,
// so a new entry belongs there too.
constexpr std::pair<const char*, PadButton> kPadNames[] = {
    {"South", PadButton::South},       {"East", PadButton::East},         {"West", PadButton::West},
    {"North", PadButton::North},       {"LeftShoulder", PadButton::LeftShoulder},
    {"RightShoulder", PadButton::RightShoulder}, {"Start", PadButton::Start}, {"Back", PadButton::Back},
    {"DpadUp", PadButton::DpadUp},     {"DpadDown", PadButton::DpadDown}, {"DpadLeft", PadButton::DpadLeft},
    {"DpadRight", PadButton::DpadRight}};

std::optional<PadButton> PadFromName(const std::string& n) {
  for (auto& [name, b] : kPadNames)
    if (n == name) return b;
  return std::nullopt;
}

std::string Unquote(std::string s) {
  // The length test keeps a lone quote, which is both first and last character, from counting as a
  // pair.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

// Keeps going after an error so that one pass reports them all. A step with a bad argument is
// still appended, so the steps are fit to run only when `errors` is empty; BeforeFrame looks up
// key and pad names again without checking them.
ScriptParseResult ParseScript(const std::string& source, const std::string& fileName) {
  ScriptParseResult r;
  std::istringstream in(source);
  std::string raw;
  int lineNo = 0;
  auto err = [&](const std::string& why) { r.errors.push_back(fileName + ":" + std::to_string(lineNo) + ": " + why); };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = Trim(raw);
    // "#" starts a comment only at the beginning of a line; later in a line it belongs to the
    // argument.
    if (line.empty() || line[0] == '#') continue;
    size_t sp = line.find_first_of(" \t");
    std::string cmd = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp));
    ScriptStep s{};
    s.line = lineNo;
    std::string why;
    if (cmd == "tap") {
      s.kind = ScriptStep::Kind::Tap;
      if (rest.empty()) err("tap needs a ui path");
      else if (!ReadOnlyPath(rest, s.target, why)) err("tap: " + why);
    } else if (cmd == "hold") {
      s.kind = ScriptStep::Kind::Hold;
      std::istringstream a(rest);
      std::string secs;
      a >> s.target >> secs;
      if (s.target.empty() || !ParseSeconds(secs, s.seconds)) err("hold needs a key and seconds, e.g. 'hold Space 1.5'");
      else if (KeyFromName(s.target) == Key::Unknown) err("unknown key '" + s.target + "'");
    } else if (cmd == "key") {
      s.kind = ScriptStep::Kind::Key;
      s.target = rest;
      if (rest.empty()) err("key needs a key name, e.g. 'key Down'");
      else if (KeyFromName(rest) == Key::Unknown) err("unknown key '" + rest + "'");
    } else if (cmd == "pad") {
      s.kind = ScriptStep::Kind::Pad;
      s.target = rest;
      if (!PadFromName(rest)) err("pad needs a button: South, East, West, North, DpadUp, DpadDown, DpadLeft, DpadRight, Start, Back, LeftShoulder or RightShoulder");
    } else if (cmd == "type") {
      s.kind = ScriptStep::Kind::Type;
      s.text = Unquote(rest);
      if (s.text.empty()) err("type needs a text, e.g. 'type \"Ace Driver\"'");
    } else if (cmd == "wait") {
      s.kind = ScriptStep::Kind::Wait;
      if (!ParseSeconds(rest, s.seconds)) err("wait needs seconds, e.g. 'wait 2'");
    } else if (cmd == "wait-scene") {
      s.kind = ScriptStep::Kind::WaitScene;
      if (rest.empty()) err("wait-scene needs a scene name");
      else if (!ReadOnlyPath(rest, s.target, why)) err("wait-scene: " + why);
    } else if (cmd == "expect-text") {
      s.kind = ScriptStep::Kind::ExpectText;
      // The text follows the path, so a path with spaces must be quoted or escaped here, unlike in
      // tap. The text itself may be empty, which expects an empty label.
      if (!ReadPath(rest, s.target, s.text, why)) {
        err("expect-text: " + why);
      } else {
        if (s.text.size() >= 2 && s.text.front() == '"' && s.text.back() == '"')
          s.text = s.text.substr(1, s.text.size() - 2);
        if (s.target.empty()) err("expect-text needs a ui path and a text");
      }
    } else if (cmd == "screenshot") {
      s.kind = ScriptStep::Kind::Screenshot;
      if (rest.empty()) err("screenshot needs a file name");
      else if (!ReadOnlyPath(rest, s.target, why)) err("screenshot: " + why);
    } else if (cmd == "window") {
      s.kind = ScriptStep::Kind::Window;
      std::istringstream a(rest);
      std::string extra;
      // The test on `extra` has to fail for the line to pass: 'window 1024 768 x' is refused.
      if (!(a >> s.width >> s.height) || (a >> extra) || s.width <= 0 || s.height <= 0)
        err("window needs a width and a height in pixels, e.g. 'window 1024 768'");
    } else if (cmd == "quit") {
      s.kind = ScriptStep::Kind::Quit;
    } else {
      err("unknown command '" + cmd + "'");
      continue;
    }
    r.steps.push_back(s);
  }
  return r;
}

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, std::string fileName, AutomationHooks hooks)
    : steps_(std::move(steps)), file_(std::move(fileName)), hooks_(std::move(hooks)) {
  // An empty script is done at once, so BeforeFrame does not index into an empty list.
  if (steps_.empty()) status_ = Status::Done;
}

// Leaves the index where it is; the Failed status alone stops this and later calls of BeforeFrame.
void ScriptRunner::Fail(const ScriptStep& s, const std::string& why) {
  status_ = Status::Failed;
  failedLine_ = s.line;
  failure_ = file_ + ":" + std::to_string(s.line) + ": " + why;
  Log::Error("{}", failure_);
}

void ScriptRunner::Next() {
  ++index_;
  phase_ = 0;
  // A negative start means "not begun": BeforeFrame stamps the next step with the time at which it
  // first sees it.
  stepStart_ = -1.0;
  if (index_ >= steps_.size()) status_ = Status::Done;
}

ScriptRunner::Status ScriptRunner::BeforeFrame(Engine& e) {
  // Several instant steps may run in one frame; anything that needs frames returns.
  while (status_ == Status::Running) {
    const ScriptStep& s = steps_[index_];
    // Unscaled time, so waits and timeouts still run out while the game's own clock is slowed or
    // stopped.
    double now = e.time().unscaledTime;
    if (stepStart_ < 0) stepStart_ = now;
    double elapsed = now - stepStart_;
    switch (s.kind) {
      case ScriptStep::Kind::Tap: {
        if (phase_ == 0) {
          // Looked up again each frame until the timeout, so a tap can wait for a widget that has
          // yet to appear.
          GameObject* o = e.Find(s.target);
          std::optional<glm::vec2> p = (o && hooks_.pointOf) ? hooks_.pointOf(o) : std::nullopt;
          if (!p) {
            if (elapsed >= timeoutSeconds) Fail(s, "no visible widget at '" + s.target + "'");
            return status_;
          }
          // A screen still opening takes no taps: wait for it as a player would.
          if (auto* es = e.FindSystem<UIEventSystem>(); es && es->inputHeld()) {
            if (elapsed >= timeoutSeconds) Fail(s, "the screen never took input for '" + s.target + "'");
            return status_;
          }
          // Press in this frame, release in the next. The release does not look the widget up
          // again, so it still happens if the press made the widget disappear.
          e.input().SetPointer(*p);
          e.input().SetPointerButton(true);
          phase_ = 1;
          return status_;
        }
        e.input().SetPointerButton(false);
        Next();
        return status_;
      }
      case ScriptStep::Kind::Hold: {
        Key k = KeyFromName(s.target);
        if (phase_ == 0) {
          e.input().SetKey(k, true);
          phase_ = 1;
          return status_;
        }
        // The small tolerance absorbs rounding in the summed frame times; a total of 1.4999995
        // would otherwise hold a 1.5 s key for one frame too many.
        if (elapsed + 1e-6 < s.seconds) return status_;
        e.input().SetKey(k, false);
        Next();
        return status_;
      }
      case ScriptStep::Kind::Key: {
        // Down for one frame, up the next: menus see exactly one press.
        e.input().SetKey(KeyFromName(s.target), phase_ == 0);
        // Tests the phase before raising it: the first call returns with the key down, the second
        // goes on to Next, which sets the phase back to 0.
        if (phase_++ == 0) return status_;
        Next();
        return status_;
      }
      case ScriptStep::Kind::Pad: {
        e.input().SetPadConnected(true);
        e.input().SetPadButton(*PadFromName(s.target), phase_ == 0);
        if (phase_++ == 0) return status_;
        Next();
        return status_;
      }
      case ScriptStep::Kind::Type:
        e.input().TypeText(s.text);
        Next();
        return status_;
      case ScriptStep::Kind::Wait:
        // Once the time is up, `continue` starts the next step in this same frame; 'wait 0' costs
        // no frame at all.
        if (elapsed + 1e-6 < s.seconds) return status_;
        Next();
        continue;
      case ScriptStep::Kind::WaitScene:
        // The name alone is not enough: with a load pending, the steps that follow would act on a
        // scene about to be replaced.
        if (e.activeScene().name() == s.target && !e.sceneLoadPending()) {
          Next();
          continue;
        }
        if (elapsed >= timeoutSeconds) Fail(s, "scene '" + s.target + "' did not open (now in '" + e.activeScene().name() + "')");
        return status_;
      case ScriptStep::Kind::ExpectText: {
        // Checked once, with no timeout, unlike tap. Text that appears later needs a wait step
        // before it.
        GameObject* o = e.Find(s.target);
        if (!o) {
          Fail(s, "no active object at '" + s.target + "'");
          return status_;
        }
        auto t = hooks_.textOf ? hooks_.textOf(o) : std::nullopt;
        if (!t) {
          Fail(s, "'" + s.target + "' shows no text");
          return status_;
        }
        if (*t != s.text) {
          Fail(s, "'" + s.target + "' shows \"" + *t + "\", expected \"" + s.text + "\"");
          return status_;
        }
        Next();
        continue;
      }
      case ScriptStep::Kind::Screenshot:
        // A missing hook or a failed capture only logs a warning, so the same script also runs
        // headless.
        if (!hooks_.screenshot) Log::Warning("{}:{}: screenshot skipped in a headless run", file_, s.line);
        else if (!hooks_.screenshot(s.target)) Log::Warning("{}:{}: screenshot to {} failed", file_, s.line, s.target);
        Next();
        continue;
      case ScriptStep::Kind::Window:
        if (!hooks_.resize) Log::Warning("{}:{}: window skipped in a headless run", file_, s.line);
        else if (!hooks_.resize(s.width, s.height)) Log::Warning("{}:{}: the window could not be resized", file_, s.line);
        Next();
        return status_;  // the next frame is the first at the new size
      case ScriptStep::Kind::Quit:
        // Only a request, and the script still advances, so one that ends with quit finishes as
        // Done.
        e.RequestQuit();
        Next();
        return status_;
    }
  }
  return status_;
}

}  // namespace brim
