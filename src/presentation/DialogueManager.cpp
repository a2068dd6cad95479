/*
 * Builds tables of spoken lines keyed by chapter and race, then plays the entry for the current
 * race as a coroutine. The two Show methods do the lookup, and PlayDialogueSequence takes the
 * lines in turn, awaiting TypeText and then WaitForTap for each before EndDialogue hides
 * everything. Update and WaitForTap share typeWriterSpeed and waitingForTap: a tap during typing
 * shortens the delay, and the tap that ends the wait restores it. The tables and portrait map must
 * exist before a lookup, which is why both Start and the completion path can call Prepare.
 */
#include "presentation/DialogueManager.h"

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/ui/CancelHandler.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "presentation/SoundManager.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"

namespace brim {

void DialogueManager::Dialogue::Describe(Fields& f) {
  f.Field("speaker", speaker);
  f.Field("text", text);
}

// These strings are the keys of characterImages, so a speaker in the tables must match one
// exactly. Their order must also match Portraits(), because Prepare pairs the two lists by index.
const std::vector<std::string>& DialogueManager::SpeakerNames() {
  static const std::vector<std::string> names = {"Announcer", "Rival", "Player's Crew", "Police", "Reaper"};
  return names;
}

void DialogueManager::Describe(Fields& f) {
  f.Field("typeWriterSpeed", typeWriterSpeed);
  f.Field("announcerImage", announcerImage);
  f.Field("rivalImage", rivalImage);
  f.Field("playerCrewImage", playerCrewImage);
  f.Field("policeImage", policeImage);
  f.Field("reaperImage", reaperImage);
  f.Field("dialoguePanel", dialoguePanel);
  f.Field("testMode", testMode);
  f.Field("testChapterKey", testChapterKey);
  f.Field("testCurrentRace", testCurrentRace);
}

void DialogueManager::Methods(MethodTable& m) {
  m.Add("ShowCurrentRaceDialogue", [this] { ShowCurrentRaceDialogue(); });
  m.Add("ShowSpecialRaceCompletionDialogue", [this] { ShowSpecialRaceCompletionDialogue(); });
  m.Add("PassCancelThrough", [this] { PassCancelThrough(); });
}

void DialogueManager::PassCancelThrough() {
  UIEventSystem* es = engine().FindSystem<UIEventSystem>();
  Ref<CancelHandler> own(dialoguePanel ? dialoguePanel->GetComponent<CancelHandler>() : nullptr);
  if (!es || !own || !own->enabled()) return;
  const Input& in = engine().input();
  using Source = UIEventSystem::CancelSource;
  // Escape is the fallback when none of the tested buttons went down this frame. The tests run in
  // order, so Backspace wins over a pad button pressed in the same frame.
  Source from = Source::Escape;
  if (in.GetKeyDown(Key::Backspace)) from = Source::Backspace;
  else if (in.padConnected() && in.GetPadButtonDown(PadButton::Back)) from = Source::PadBack;
  else if (in.padConnected() && in.GetPadButtonDown(PadButton::East)) from = Source::Pad;
  // The panel's own handler is switched off just for the Cancel call, so the press is not taken by
  // the panel again. It is tested once more afterwards because the cancelled action may have
  // removed the panel.
  own->SetEnabled(false);
  es->Cancel(from);
  if (own) own->SetEnabled(true);
}

// Returns pointers to the fields themselves, not copies. Index 4, for example, is reaperImage and
// pairs with "Reaper" in SpeakerNames().
std::vector<Ref<UIImage>*> DialogueManager::Portraits() {
  return {&announcerImage, &rivalImage, &playerCrewImage, &policeImage, &reaperImage};
}

void DialogueManager::Start() {
  Prepare();
  ShowCurrentRaceDialogue();
}

// Can run twice, once from an early completion dialogue and again from Start; the map and both
// tables are cleared first, so nothing piles up.
void DialogueManager::Prepare() {
  prepared_ = true;
  // Keeps the configured delay, which WaitForTap puts back after a tap has shortened it.
  initialTypeSpeed = typeWriterSpeed;
  characterImages.clear();
  const auto portraits = Portraits();
  const auto& names = SpeakerNames();
  for (size_t i = 0; i < names.size(); ++i) {
    CharacterImage entry;
    entry.image = *portraits[i];
    if (UIImage* img = portraits[i]->get())
      if (Text* t = img->gameObject()->GetComponentInChildren<Text>(true)) entry.label = Ref<Text>(t);
    characterImages[names[i]] = entry;
  }
  // A missing portrait or label is only logged. Playback still goes on: that speaker's lines are
  // not typed, but each still waits for its tap.
  for (const std::string& name : names) {
    const CharacterImage& e = characterImages[name];
    if (!e.image) Log::Error("Character image for " + name + " is not assigned!");
    if (!e.label) Log::Error("Text component for " + name + " is not found in children!");
  }
  InitializeDialogues();
  InitializeSpecialDialogues();
}

void DialogueManager::Update() {
  // TypeText reads the delay again for each character, so a tap hurries the line already being
  // typed, from 0.05 to 0.0001 seconds a character by default.
  if (!waitingForTap && TapThisFrame(engine().input())) typeWriterSpeed = kFastTypeSpeed;
  // While the game is paused the pause menu, drawn above, owns the keys.
  if (dialoguePanel)
    if (auto* h = dialoguePanel->GetComponent<CancelHandler>()) h->modal = engine().time().timeScale > 0.0f;
}

bool DialogueManager::TapThisFrame(const Input& in) {
  return in.GetMouseButtonDown() || in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Space) ||
         (in.padConnected() && in.GetPadButtonDown(PadButton::South));
}

bool DialogueManager::DialoguesOff() const {
  // Only the exact value "Off" silences the dialogues; an unset preference counts as "On".
  return engine().prefs().GetString(PrefKeys::PrefSettingsInGameDialogues, "On") == "Off";
}

std::pair<int, int> DialogueManager::CurrentChapterAndRace() const {
  if (testMode) return {testChapterKey, testCurrentRace};
  const Prefs& p = engine().prefs();
  // The chapter of the race being played: "chapterProgress" counts the races won.
  const int g = CurrentCareerRace(p);
  // Progress 0 gives chapter 0, race 0, and progress kRacesPerChapter gives chapter 1, race 0.
  // Both numbers are zero-based, like the table indices.
  return {g / kRacesPerChapter, g % kRacesPerChapter};
}

void DialogueManager::ShowCurrentRaceDialogue() {
  if (DialoguesOff()) return;
  const auto [chapter, race] = CurrentChapterAndRace();
  auto it = chapterDialogues.find(chapter);
  // Races without an entry are normal here, so this returns without a log and before the panel is
  // shown. The lower bound matters because test mode can supply a negative race.
  if (it == chapterDialogues.end() || race < 0 || race >= static_cast<int>(it->second.size())) return;
  if (dialoguePanel) dialoguePanel->SetActive(true);
  StartCoroutine(PlayDialogueSequence(it->second[race]));
}

void DialogueManager::ShowSpecialRaceCompletionDialogue() {
  if (DialoguesOff()) return;
  // Switched off before its first frame (the tutorial race), it has not built its tables yet;
  // the completion line of that race still belongs on its results screen.
  if (!prepared_) Prepare();
  const auto [chapter, race] = CurrentChapterAndRace();
  // Chapter 0, race 4 becomes "0_4", the form used as key in InitializeSpecialDialogues.
  const std::string key = fmt::format("{0}_{1}", chapter, race);
  auto it = specialDialogues.find(key);
  if (it == specialDialogues.end()) {
    Log::Warning("Special dialogue with key " + key + " not found");
    return;
  }
  if (dialoguePanel) dialoguePanel->SetActive(true);
  StartCoroutine(PlayDialogueSequence(it->second));
}

// Takes the lines by value: the coroutine is suspended for many frames, and a Prepare in between
// clears the tables they came from.
Routine DialogueManager::PlayDialogueSequence(std::vector<Dialogue> dialogues) {
  if (dialogues.empty()) {
    Log::Warning("No dialogues to play");
    co_return;
  }
  for (const Dialogue& d : dialogues) {
    if (d.speaker.empty() || d.text.empty()) {
      Log::Warning("Invalid dialogue entry");
      continue;
    }
    auto it = characterImages.find(d.speaker);
    if (it != characterImages.end()) {
      // All portraits go off before the speaker's comes on, so two never show together.
      for (Ref<UIImage>* p : Portraits())
        if (*p) (*p)->gameObject()->SetActive(false);
      if (it->second.image) {
        it->second.image->gameObject()->SetActive(true);
        if (it->second.label) co_await TypeText(it->second.label, d.text);
      }
    } else {
      Log::Warning("No image found for speaker: " + d.speaker);
    }
    co_await WaitForTap();
  }
  EndDialogue();
}

// The label is tested before each use because it may vanish during the waits. With the default
// delay, a line of 40 characters takes about one second of pause plus two of typing.
Routine DialogueManager::TypeText(Ref<Text> label, std::string text) {
  if (label) label->SetText("");
  co_await Wait{1.0f};
  // The sound manager lives for the whole run once the first scene made it; a race scene
  // opened on its own (tests, tools) may have none.
  if (SoundManager::Instance) SoundManager::Instance->TypingSFX();
  std::string shown;
  for (const std::string& ch : SplitCharacters(text)) {
    shown += ch;
    if (label) label->SetText(shown);
    co_await Wait{typeWriterSpeed};
  }
  if (SoundManager::Instance) SoundManager::Instance->StopTypingSFX();
}

// Awaited by the sequence, which resumes on the frame after this routine ends: the wait is
// over one frame after the tap.
Routine DialogueManager::WaitForTap() {
  // While this is set, Update ignores taps, so the tap that moves the dialogue on does not also
  // speed up the next line.
  waitingForTap = true;
  while (true) {
    if (TapThisFrame(engine().input())) {
      typeWriterSpeed = initialTypeSpeed;
      waitingForTap = false;
      co_return;
    }
    co_await NextFrame{};
  }
}

void DialogueManager::EndDialogue() {
  for (Ref<UIImage>* p : Portraits())
    if (*p) (*p)->gameObject()->SetActive(false);
  if (dialoguePanel) dialoguePanel->SetActive(false);
}

std::vector<std::string> DialogueManager::SplitCharacters(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the sequence length. The ellipsis in the tables is E2 80
    // A6: 0xE2 >> 4 is 0xE, so its three bytes stay together and the label never shows part of a
    // character.
    size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + len > text.size()) len = 1;
    // Each following byte must have the form 10xxxxxx. For E2 41 the test fails, so E2 is emitted
    // alone and 41 starts the next character. The length is at least 1 in every case, so the loop
    // always advances.
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

// A race is found by its position in this list, so inserting an exchange shifts every race after
// it. Chapter 0 has ten entries, races 0 to 9.
void DialogueManager::InitializeDialogues() {
  chapterDialogues.clear();
  chapterDialogues[0] = {
      {{"Announcer", "Welcome to the streets! First one to the finish line takes the glory."},
       {"Rival", "Think you can outrun me? Let's see what you got!"}},
      {{"Announcer", "No opponents, just you and the clock. Can you set a record?"},
       {"Player's Crew", "Push it to the limit, no room for mistakes!"}},
      {{"Announcer", "Lap after lap, prove you have the skill and endurance to dominate."},
       {"Rival", "This track is mine. You're just passing through."}},
      {{"Announcer", "Every lap, the last racer gets knocked out. Survive till the end!"},
       {"Rival", "I'll be waiting for you at the finish\u2026 if you make it."}},
      {{"Reaper", "You don't belong on these roads. Prove me wrong!"},
       {"Player's Crew", "Stay sharp, Reaper doesn't play fair."}},
      {{"Announcer", "Style and speed! Rack up the points and own the streets."},
       {"Rival", "Drifting ain't just about speed\u2014it's about control. You got any?"}},
      {{"Announcer", "Raw power, perfect shifts. This is where legends are made!"},
       {"Rival", "Let's see if your ride is more than just a pretty face."}},
      {{"Announcer", "It's full throttle as you weave through traffic to escape."},
       {"Police", "Pull over now, or it's going to get real ugly!"}},
      {{"Announcer", "Hit all the checkpoints before time runs out!"},
       {"Rival", "Bet you won't even make it halfway."}},
      {{"Reaper", "I underestimated you before. Not this time."},
       {"Player's Crew", "This is it! Take him down once and for all!"}},
  };
}

// Only races 0, 2, 4 and 9 of chapter 0 have a completion line; asking for another logs a warning
// and shows nothing.
void DialogueManager::InitializeSpecialDialogues() {
  specialDialogues.clear();
  specialDialogues["0_0"] = {
      {"Announcer",
       "Look who just rolled into the scene! You got the ride, but do you have the skills? Out here, the streets "
       "don't lie. You ready to prove yourself?"}};
  specialDialogues["0_2"] = {
      {"Reaper",
       "Not bad, rookie. But speed isn't everything. Let's see if you can keep up when the stakes are real."}};
  specialDialogues["0_4"] = {
      {"Announcer",
       "You actually held your own against Reaper? That guy's a ghost on the track. But he's not done with you yet."}};
  specialDialogues["0_9"] = {
      {"Reaper",
       "This ain't over, newbie. You got skills, but you're playing a dangerous game. Watch your back."}};
}

}  // namespace brim
