#pragma once
// Automation scripts drive the game through the same input paths as a player:
//   tap <ui path>              press and release the pointer on a widget
//   hold <key> <seconds>       hold a key down
//   key <key>                  press and release a key (menus: Up, Down, Return, Escape...)
//   pad <button>               press and release a gamepad button (South = A, East = B,
//                              DpadUp...); the pad counts as connected from then on
//   type <text>                type text into the field being edited ("quotes" keep spaces)
//   wait <seconds>             let real time pass
//   wait-scene <name>          wait until that scene is active
//   expect-text <ui path> <text>
//   screenshot <file>          (headless: warns and goes on)
//   window <width> <height>    resize the window, as a player dragging its edge would
//                              (headless: warns and goes on)
//   quit
// Blank lines and lines starting with '#' are ignored. A path (ui path, scene or file) with
// spaces is written in double quotes, "Canvas/Wrong Way", or with each space escaped,
// Canvas/Wrong\ Way; inside quotes \" and \\ stand for a quote and a backslash. The steps
// whose path is their only argument also take the rest of the line unquoted.
#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brim {

class Engine;
class GameObject;

struct ScriptStep {
  enum class Kind { Tap, Hold, Key, Pad, Type, Wait, WaitScene, ExpectText, Screenshot, Window, Quit } kind;
  int line = 0;
  std::string target;  // ui path, key name, scene name or file
  std::string text;    // expected text
  float seconds = 0.0f;
  int width = 0, height = 0;  // window
};

struct ScriptParseResult {
  std::vector<ScriptStep> steps;
  std::vector<std::string> errors;  // "script.txt:3: unknown command 'tapp'"
};

ScriptParseResult ParseScript(const std::string& source, const std::string& fileName);

// What the runner needs from the layers above the engine.
struct AutomationHooks {
  // Screen point (pixels) of a widget, if it is a visible widget.
  std::function<std::optional<glm::vec2>(GameObject*)> pointOf;
  // The text shown by a label object.
  std::function<std::optional<std::string>(GameObject*)> textOf;
  // Writes a screenshot; null in headless runs.
  std::function<bool(const std::string&)> screenshot;
  // Resizes the window; null in headless runs.
  std::function<bool(int, int)> resize;
};

class ScriptRunner {
 public:
  enum class Status { Running, Done, Failed };
  ScriptRunner(std::vector<ScriptStep> steps, std::string fileName, AutomationHooks hooks);

  // Call before each engine frame: feeds input for the current step.
  Status BeforeFrame(Engine& engine);
  Status status() const { return status_; }
  const std::string& failure() const { return failure_; }
  int failedLine() const { return failedLine_; }
  // Seconds a wait-scene or a tap target may take to appear before the step fails.
  float timeoutSeconds = 60.0f;

 private:
  void Fail(const ScriptStep& s, const std::string& why);
  void Next();

  std::vector<ScriptStep> steps_;
  std::string file_;
  AutomationHooks hooks_;
  size_t index_ = 0;
  int phase_ = 0;
  double stepStart_ = -1.0;
  Status status_ = Status::Running;
  std::string failure_;
  int failedLine_ = 0;
};

}  // namespace brim
