#pragma once
// One progress display of the achievements page: "done/needed" and a fill bar. The counts
// are whatever the scene authors or the menu passes in; nothing is stored.
#include "platform/engine/Component.h"

namespace brim {

class Text;
class UIImage;

class AchivementsController : public Component {
  BRIM_COMPONENT(AchivementsController)
 public:
  Ref<Text> progressText;      // optional
  Ref<UIImage> progressImage;  // optional
  int completedSteps = 0;
  int totalSteps = 10;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Start() override;

  void UpdateProgress(int newCompletedSteps);

 private:
  void UpdateProgressUI();
};

}  // namespace brim
