// The --race value: a race counted over all chapters, or a chapter and a race, and a clear
// refusal of a race the career does not have.
#include <gtest/gtest.h>

#include <string>

#include "app/Options.h"

namespace brim {
namespace {

TEST(RaceOption, NamesOneOfTheFiftyRaces) {
  struct Case {
    const char* value;
    int overall;         // -1: refused
    const char* reason;  // a piece of the refusal
  };
  for (const Case& c : {Case{"0", 0, ""}, Case{"9", 9, ""}, Case{"49", 49, ""}, Case{"1:1", 0, ""},
                        Case{"2:3", 12, ""}, Case{"5:10", 49, ""}, Case{"50", -1, "there is no race 50"},
                        Case{"999999", -1, "there is no race"}, Case{"-1", -1, "'-1' is not a race"},
                        Case{"six", -1, "is not a race"}, Case{"", -1, "is not a race"},
                        Case{"0:1", -1, "there is no chapter 0"}, Case{"6:1", -1, "there is no chapter 6"},
                        Case{"2:0", -1, "chapter 2 has no race 0"}, Case{"2:11", -1, "chapter 2 has no race 11"},
                        Case{"2:", -1, "is not a race"}, Case{"1:2:3", -1, "is not a race"}}) {
    SCOPED_TRACE(c.value);
    int overall = -7;
    std::string why;
    const bool ok = ParseRaceOption(c.value, overall, why);
    EXPECT_EQ(ok, c.overall >= 0) << why;
    if (ok) {
      EXPECT_EQ(overall, c.overall);
    } else {
      EXPECT_EQ(overall, -7) << "a refused value leaves the option alone";
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
      EXPECT_NE(why.find("0 to 49"), std::string::npos) << "says what there is: " << why;
    }
  }
}

}  // namespace
}  // namespace brim
