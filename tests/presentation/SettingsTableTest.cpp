// The settings table both settings pages run on: every word-valued row comes round in both
// directions, damage steps to a known word, and no key is listed twice.
#include "presentation/SettingsTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/engine/Prefs.h"

namespace brim {
namespace {

using namespace settings;

TEST(SettingsTable, EveryCycleComesRoundBothWaysAndDamageStepsToAKnownWord) {
  for (const Setting& s : Table()) {
    if (s.kind != Kind::Cycle) continue;
    SCOPED_TRACE(s.key);
    // Stops here on a short list, since front() below is undefined on an empty one.
    ASSERT_GE(s.choices.size(), 2u);
    EXPECT_NE(std::find(s.choices.begin(), s.choices.end(), s.fallback), s.choices.end()) << "fallback is a choice";
    for (bool forward : {true, false}) {
      std::string w = s.choices.front();
      std::set<std::string> seen;
      // Each step starts from the word the last one returned. With n choices, n distinct words in
      // n steps and a return to the first prove that every choice is visited exactly once.
      for (size_t i = 0; i < s.choices.size(); ++i) seen.insert(w = Step(s, w, forward));
      EXPECT_EQ(w, s.choices.front()) << (forward ? "forward" : "backward");
      EXPECT_EQ(seen.size(), s.choices.size());
    }
    // Direction matters for an unknown word: forward restarts at the first choice, backward goes
    // to the fallback.
    EXPECT_EQ(Step(s, "damaged", true), s.choices.front());
    EXPECT_EQ(Step(s, "damaged", false), s.fallback);
  }
}

TEST(SettingsTable, EachKeyIsListedOnce) {
  std::set<std::string> keys;
  // insert reports false in second when the key is already in the set, so a repeated key fails
  // under its own name.
  for (const Setting& s : Table()) EXPECT_TRUE(keys.insert(s.key).second) << s.key;
  EXPECT_EQ(Find("no such setting"), nullptr);
}

TEST(SettingsTable, APressWritesTheNextWordAndReadsItBack) {
  Prefs p;
  const Setting& difficulty = *Find("DifficultyLevel");
  EXPECT_EQ(Read(p, difficulty), "Medium") << "nothing stored reads the fallback";
  // The first press steps from the fallback although nothing is stored: "Medium" to "Hard".
  EXPECT_EQ(Press(p, difficulty, {}, true), "Hard");
  EXPECT_EQ(p.GetString("DifficultyLevel"), "Hard");
  EXPECT_EQ(Press(p, difficulty, {}, false), "Medium");
  EXPECT_EQ(Read(p, difficulty), "Medium");
}

}  // namespace
}  // namespace brim
