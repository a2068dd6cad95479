// The results screen: the result list and what the race paid, as saved at its end
// (LevelController::SettleRace): for races against opponents of every kind the purse divided
// by the place and experience by the place; for a won time trial its purse. The difficulty
// scales both (RacePayout).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Text.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "race/GamePlayController.h"
#include "race/LevelController.h"
#include "race/LevelModel.h"
#include "race/PositionManager.h"
#include "race/PersonalBest.h"
#include "race/RacePayout.h"
#include "race/RaceRules.h"
#include "race/VehiclePosition.h"

namespace brim {

namespace {

void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// Lets the result columns differ in length: a row without a text in this column is skipped.
void SetText(const std::vector<Ref<Text>>& texts, size_t k, const std::string& s) {
  if (k < texts.size() && texts[k]) texts[k]->SetText(s);
}

void SetText(const Ref<Text>& t, const std::string& s) {
  if (t) t->SetText(s);
}

// Strips spaces and tabs only. For "  Ann " b is 2 and e is 4, so 3 characters are kept; a blank
// string has no first character to find and gives "".
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Borrowed pointers that serve only while the result list is being filled. vp is never null, since
// a car without a VehiclePosition gets no row.
struct Row {
  GameObject* car;
  VehiclePosition* vp;
};

VehiclePosition* PositionOf(GameObject* car) {
  if (!car) return nullptr;
  if (VehiclePosition* vp = car->GetComponent<VehiclePosition>()) return vp;
  return car->GetComponentInChildren<VehiclePosition>(true);
}

}  // namespace

int GamePlayController::PointsForPosition(int position) {
  if (position <= 0) return 0;
  // Place 1 gives 100 and place 4 gives 25; place 6 would give -25 and is held at 0. Places below
  // 1 are refused above because the formula would pay them 125 or more.
  return std::max(0, 125 - 25 * position);
}

std::string GamePlayController::DriverPart(const std::string& name) {
  // Without a plus sign find returns npos, and substr then keeps the whole name.
  return Trim(name.substr(0, name.find('+')));
}

std::string GamePlayController::CarPart(const std::string& name) {
  const size_t first = name.find('+');
  if (first == std::string::npos) return "";
  const size_t second = name.find('+', first + 1);
  // In "Ann + Coupe + 2" the signs are at 4 and 12, so 12 - 4 - 1 = 7 characters are cut out and
  // trimmed to "Coupe".
  return Trim(name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
}

// Compares this run with the best from before the race. ShowRaceFinishedUI calls it only after the
// race is settled.
void GamePlayController::ShowRuleAndBest(GamePlayModel& model, LevelController& lc, LevelModel& level) {
  if (RaceRules* r = lc.rules()) SetText(model.ruleResultText, r->ResultLine());
  std::string line;
  const float run = lc.playerRaceSeconds();
  const float before = lc.bestTimeBefore();
  // A drift race without rules has no score to show and falls through to the lines about time.
  if (level.leveltype == LevelModel::LevelType::DriftChallenge && lc.rules()) {
    // The cast drops any fraction of a point. A score of 1500 over an old best of 1200 reads "NEW
    // BEST SCORE 1500  (was 1200)"; a score of 1000 shows a gap of -200.
    const int score = static_cast<int>(lc.rules()->playerScore());
    const int best = lc.bestScoreBefore();
    if (lc.newBestScore()) line = "NEW BEST SCORE " + std::to_string(score) + (best > 0 ? "  (was " + std::to_string(best) + ")" : "");
    else if (best > 0) line = "Best score " + std::to_string(best) + "  ·  gap " + std::to_string(score - best);
  } else if (run > 0.0f && lc.newBestTime()) {
    // An earlier best of 0 means there was none, so no gap is added.
    line = "NEW BEST " + PersonalBest::Seconds(run) + (before > 0.0f ? "  (" + PersonalBest::Gap(run, before) + ")" : "");
  } else if (run > 0.0f && before > 0.0f) {
    line = "Best " + PersonalBest::Seconds(before) + "  ·  this run " + PersonalBest::Seconds(run) + "  (" +
           PersonalBest::Gap(run, before) + ")";
  } else if (before > 0.0f) {
    line = "Best " + PersonalBest::Seconds(before);
  }
  // With neither a run nor an earlier best the line is empty, which clears the text.
  SetText(model.bestResultText, line);
}

// Opens the results panel first, so it appears even when there is no level to fill it from. After
// that the order is fixed: settle the race if needed, read the pay, then write the texts for the
// kind of race.
void GamePlayController::ShowRaceFinishedUI() {
  GamePlayModel* model = gamePlayModel.get();
  if (!model) return;
  Show(model->miniMap, false);
  Show(model->raceFinishedUi, true);
  Show(model->audiolistnerTemp, true);

  LevelController* lc = LevelController::Instance;
  if (!lc) return;
  LevelModel* level = lc->levelModel.get();
  if (!level) return;
  Prefs& prefs = engine().prefs();

  // The payout was saved at the race's end; a results screen opened without one (a direct
  // call) settles the race now. Either way it shows what was paid, and pays only once.
  if (!lc->settlement().settled) lc->SettleRace(lc->raceWon());
  const RacePay pay = lc->settlement().pay;
  ShowRuleAndBest(*model, *lc, *level);
  switch (level->leveltype) {
    case LevelModel::LevelType::Timetrial: {
      Show(model->racefinishedUiTT, true);
      Show(model->timeTrailTimerText, false);
      SetText(model->finishedcashTextTT, std::to_string(pay.credits));
      SetText(model->finishedtokenTextTT, std::to_string(pay.tokens));
      // The cast cuts the fraction off: 62.9 reads 62 here, whereas the lobby rounds its target
      // time.
      SetText(model->finishedtimeTextTT, std::to_string(static_cast<long>(level->completedtimetrial)) + " Sec");
      SetText(model->finishedweatherTextTT, level->weather);
      break;
    }
    default: {
      // Every race against opponents pays by place, whatever its kind.
      Show(model->racefinishedUiAi, true);
      Show(model->raceCamera, false);

      if (PositionManager* pm = PositionManager::instance) {
        const bool elimination = level->leveltype == LevelModel::LevelType::Elimination;
        // Elimination takes its rows from allCars, the other kinds from cars.
        const std::vector<Ref<GameObject>>& source = elimination ? pm->allCars : pm->cars;
        std::vector<Row> rows;
        for (const Ref<GameObject>& c : source)
          if (VehiclePosition* vp = PositionOf(c.get())) rows.push_back({c.get(), vp});
        if (elimination) {
          // Cars with the completed status come first, and the position decides within each group:
          // a completed car at position 2 stands above an unfinished one at position 1.
          std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            const bool ac = a.vp->status == VehiclePosition::kCompleted;
            const bool bc = b.vp->status == VehiclePosition::kCompleted;
            if (ac != bc) return ac;
            return a.vp->currentPosition < b.vp->currentPosition;
          });
        } else {
          std::sort(rows.begin(), rows.end(),
                    [](const Row& a, const Row& b) { return a.vp->currentPosition < b.vp->currentPosition; });
        }
        const std::string username = prefs.GetString(PrefKeys::PrefUserName, "Player");
        // The status texts set the number of rows; cars beyond them are not listed.
        for (size_t k = 0; k < rows.size() && k < model->finishedPlayerStatusTxts.size(); ++k) {
          const Row& r = rows[k];
          SetText(model->finishedPlayerStatusTxts, k, r.vp->status);
          const std::string shown = r.car->tag == "Player" ? username : DriverPart(r.car->name);
          // Prints the car's own position, not the row number, and the two can differ after the
          // elimination sort.
          SetText(model->finishedPlayerNameTxts, k, std::to_string(r.vp->currentPosition) + " . " + shown);
          SetText(model->finishedPlayerVehicleTxts, k, CarPart(r.car->name));
          if (k < model->finishedaiPlayerPoints.size())
            SetText(model->finishedaiPlayerPoints, k, std::to_string(PointsForPosition(r.vp->currentPosition)));
        }
      }

      SetText(model->finishedcashText, std::to_string(pay.credits));
      SetText(model->finishedtokenText, std::to_string(pay.tokens));
      SetText(model->finishedlapText, std::to_string(level->totalLaps));
      SetText(model->finishedweatherText, level->weather);
      break;
    }
  }
}

}  // namespace brim
