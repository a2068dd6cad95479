// The currency and XP header: formats, the count-up, UpdateCurrencies at the 32-bit ends,
// the player's name.
#include <climits>

#include "menu/MenuWorld.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"

namespace brim::menutest {
namespace {

// Values below 1000, negative ones included, are written in full, so -25000 gets no k. From 1000
// on the value is divided by 1000, and a decimal appears when it is not a whole number of
// thousands: 1999 is rounded to 2.0k, while an exact 2000 is 2k.
TEST(MenuHeader, FormatCurrency) {
  struct Case {
    int value;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{{0, "0"},
                                         {999, "999"},
                                         {1000, "1k"},
                                         {1500, "1.5k"},
                                         {1999, "2.0k"},
                                         {2000, "2k"},
                                         {2500, "2.5k"},
                                         {50000, "50k"},
                                         {1000000, "1000k"},
                                         {-5, "-5"},
                                         {-25000, "-25000"}})
    EXPECT_EQ(UIManager::FormatCurrency(c.value), c.shown) << c.value;
}

// The helpers read the texts on screen, not the store, so a test can tell a count still running
// from the value already saved.
struct HeaderTest : ::testing::Test {
  std::string credits(MenuWorld& m) { return m.ui->header.creditsText->text(); }
  std::string tokens(MenuWorld& m) { return m.ui->header.tokensText->text(); }
  std::string xp(MenuWorld& m) { return m.ui->header.xpText->text(); }
};

TEST_F(HeaderTest, FreshProfileCountsUpFromZero) {
  MenuWorld m;
  EXPECT_EQ(credits(m), "Credits: 0");
  EXPECT_EQ(tokens(m), "Tokens: 0");
  EXPECT_EQ(xp(m), "0/5000");
  // The count starts after 0.1 s and lasts one second, so 1.15 s is just past its end. The text 2k
  // also fixes the tokens at exactly 2000, since 1999 would read 2.0k.
  m.w.Run(1.15f);
  EXPECT_EQ(credits(m), "Credits: 30");
  EXPECT_EQ(tokens(m), "Tokens: 2k");
  EXPECT_EQ(xp(m), "0/5000");
}

TEST_F(HeaderTest, CountIsLinearAndEndsOnTheStoredValues) {
  MenuWorld m("UI", [](Prefs& p) {
    // Marks the profile as initialised, which keeps the first-run values from being written over
    // the ones given here.
    p.SetInt("isFirtsPlay", 1);
    p.SetInt("credits", 800);
    p.SetInt("token", 600);
    p.SetInt("Xp", 6200);
  });
  m.w.Run(0.1f + 0.5f);  // half way
  // Half of 800 is 400. The margin of 20 covers the frame steps, each worth about 13 credits at 60
  // frames a second.
  EXPECT_NEAR(m.ui->header.currentCredits, 400, 20);
  m.w.Run(0.6f);
  EXPECT_EQ(credits(m), "Credits: 800");
  EXPECT_EQ(tokens(m), "Tokens: 600");
  EXPECT_EQ(xp(m), "6200/5000") << "experience above the bar shows its real number";
  // 6200/5000 is 1.24, but the bar stops at full.
  EXPECT_FLOAT_EQ(m.ui->header.xpFilledImage->fillAmount(), 1.0f);
}

// The store changes inside the call while the header is still counting. The second call arrives in
// the middle of the count from 1500 to 1000 and must leave credits at 1000; working from the
// number on screen would save something in between.
TEST_F(HeaderTest, UpdateCurrenciesStoresAndCountsFromTheLastTarget) {
  MenuWorld m("UI", [](Prefs& p) {
    p.SetInt("isFirtsPlay", 1);
    p.SetInt("credits", 1500);
    p.SetInt("token", 100);
  });
  m.w.Run(1.2f);
  ASSERT_EQ(credits(m), "Credits: 1.5k");
  m.ui->UpdateCurrencies(-500, 0);
  EXPECT_EQ(m.w.prefs().GetInt("credits", 0), 1000);
  EXPECT_EQ(m.w.prefs().GetInt("token", 0), 100);
  m.w.Run(0.5f);
  EXPECT_GT(m.ui->header.currentCredits, 1000);
  EXPECT_LT(m.ui->header.currentCredits, 1500);
  m.ui->UpdateCurrencies(0, 30000);  // a second count over the running one
  EXPECT_EQ(m.w.prefs().GetInt("token", 0), 30100);
  EXPECT_EQ(m.w.prefs().GetInt("credits", 0), 1000);
  m.w.Run(1.1f);
  EXPECT_EQ(credits(m), "Credits: 1k");
  EXPECT_EQ(tokens(m), "Tokens: 30.1k");
}

// One menu serves all the cases, and the store is rewritten before each, so the sum has to start
// from the stored value. Sums past either end stop there: INT_MAX - 10 + 100 gives INT_MAX. Adding
// INT_MIN to INT_MAX fits and gives -1, so it must not be cut.
TEST_F(HeaderTest, UpdateCurrenciesStopsAtThe32BitEnds) {
  struct Case {
    int stored;
    int change;
    int result;
  };
  MenuWorld m;
  for (const Case& c : std::vector<Case>{{INT_MAX - 10, 100, INT_MAX},
                                         {INT_MAX, INT_MAX, INT_MAX},
                                         {INT_MIN + 5, -100, INT_MIN},
                                         {INT_MIN, INT_MIN, INT_MIN},
                                         {INT_MAX, INT_MIN, -1},
                                         {1000, -250, 750}}) {
    SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.change));
    m.w.prefs().SetInt("credits", c.stored);
    m.w.prefs().SetInt("token", c.stored);
    m.ui->UpdateCurrencies(c.change, c.change);
    EXPECT_EQ(m.w.prefs().GetInt("credits", 0), c.result);
    EXPECT_EQ(m.w.prefs().GetInt("token", 0), c.result);
    // Also ends the count before the next case begins, so currentCredits can be compared exactly.
    m.w.Run(1.1f);  // counting across the whole range stays defined
    EXPECT_EQ(m.ui->header.currentCredits, c.result);
    EXPECT_EQ(credits(m), std::string("Credits: ") + UIManager::FormatCurrency(c.result));
  }
}

// The store and the name label get the trimmed name, while the field keeps the spaces as typed.
// Just a name with nothing left after trimming changes the field too, to Player. The empty case
// follows Vex, so the old name may not survive either.
TEST_F(HeaderTest, NameIsTrimmedAndEmptyBecomesPlayer) {
  struct Case {
    const char* typed;
    const char* stored;
    const char* field;
  };
  MenuWorld m;
  InputField& field = *m.ui->nameField.userName;
  EXPECT_EQ(field.text(), "Player") << "the field starts from the store";
  for (const Case& c : std::vector<Case>{{"  Ace Rider  ", "Ace Rider", "  Ace Rider  "},
                                         {"Vex", "Vex", "Vex"},
                                         {"", "Player", "Player"},
                                         {" \t  ", "Player", "Player"}}) {
    SCOPED_TRACE(c.typed);
    field.SetText(c.typed);
    field.Submit();  // end of edit
    EXPECT_EQ(m.w.prefs().GetString("username", ""), c.stored);
    EXPECT_EQ(m.ui->nameField.nameText->text(), c.stored);
    EXPECT_EQ(field.text(), c.field);
  }
}

// The flag alone decides: credits keep their 77, and the missing token is not filled in.
TEST_F(HeaderTest, FirstRunTableWritesOnlyOnce) {
  MenuWorld m("UI", [](Prefs& p) {
    p.SetInt("isFirtsPlay", 1);
    p.SetInt("credits", 77);
  });
  EXPECT_EQ(m.w.prefs().GetInt("credits", 0), 77);
  EXPECT_FALSE(m.w.prefs().HasKey("token")) << "an initialised profile gets nothing written";
}

}  // namespace
}  // namespace brim::menutest
