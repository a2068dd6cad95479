#pragma once
// Story dialogues of the race scene: on its first frame it plays the pre-race exchange of
// the race about to be run, and on request the one-line completion dialogue of the race
// just run. Each line shows its speaker's portrait, types out on game time with the typing
// sound and waits for a tap (mouse, touch, Enter, Space or gamepad A) before the next.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace brim {

class Input;
class Text;
class UIImage;

class DialogueManager : public Component {
  BRIM_COMPONENT(DialogueManager)

 public:
  struct Dialogue {
    std::string speaker;
    std::string text;
    void Describe(Fields& f);
  };
  struct CharacterImage {
    Ref<UIImage> image;
    Ref<Text> label;
  };

  // chapter index -> race index -> lines
  std::map<int, std::vector<std::vector<Dialogue>>> chapterDialogues;
  // "chapter_race" -> lines
  std::map<std::string, std::vector<Dialogue>> specialDialogues;
  float typeWriterSpeed = 0.05f;
  float initialTypeSpeed = 0.05f;
  bool waitingForTap = false;
  Ref<UIImage> announcerImage, rivalImage, playerCrewImage, policeImage, reaperImage;
  std::map<std::string, CharacterImage> characterImages;
  Ref<GameObject> dialoguePanel;
  bool testMode = false;
  int testChapterKey = 0;
  int testCurrentRace = 0;

  // The delay a tap outside a tap wait switches typing to.
  static constexpr float kFastTypeSpeed = 0.0001f;
  // The five speakers, in the order portraits are looked up and checked.
  static const std::vector<std::string>& SpeakerNames();

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;
  void Update() override;

  void ShowCurrentRaceDialogue();
  void ShowSpecialRaceCompletionDialogue();
  // The panel is modal while shown, so Enter and Space tap the dialogue on rather than press
  // the buttons behind it; a back press still goes where it would have gone without it.
  void PassCancelThrough();

  // A press that began this frame: left mouse button or primary touch, and on the desktop
  // Enter, Space or gamepad A.
  static bool TapThisFrame(const Input& in);
  // The text split into whole characters (UTF-8 sequences); a broken byte stands alone.
  static std::vector<std::string> SplitCharacters(const std::string& text);

 private:
  void Prepare();  // portraits and both tables
  void InitializeDialogues();
  void InitializeSpecialDialogues();
  Routine PlayDialogueSequence(std::vector<Dialogue> dialogues);
  Routine TypeText(Ref<Text> label, std::string text);
  Routine WaitForTap();
  void EndDialogue();
  bool DialoguesOff() const;
  std::pair<int, int> CurrentChapterAndRace() const;
  std::vector<Ref<UIImage>*> Portraits();
  bool prepared_ = false;
};

}  // namespace brim
