// The particle pool behind tyre smoke and sparks: it keeps to its budget by giving up the
// oldest, freezes while the game is paused, and lets particles go when their life is over.
#include <gtest/gtest.h>

#include "platform/render/ParticleSystem.h"

namespace brim::test {
namespace {

TEST(ParticleSystem, AFullPoolGivesUpItsOldestParticles) {
  ParticleSystem ps(4);
  for (int i = 0; i < 4; ++i) ps.EmitSmoke({0, 0, 0}, {0, 0, 0});
  ps.Update(0.5f);  // these four are old now
  ps.EmitSparks({0, 0, 0}, {0, 1, 0}, 2);
  ASSERT_EQ(ps.particles().size(), 4u);
  int sparks = 0;
  for (const Particle& p : ps.particles()) sparks += p.glowing ? 1 : 0;
  EXPECT_EQ(sparks, 2);

  // A lower budget (a lower quality level) trims the pool to its newest particles.
  ps.SetCapacity(2);
  ASSERT_EQ(ps.particles().size(), 2u);
  for (const Particle& p : ps.particles()) EXPECT_TRUE(p.glowing);
  ps.SetCapacity(0);
  ps.EmitSmoke({0, 0, 0}, {0, 0, 0});
  EXPECT_TRUE(ps.particles().empty());
}

TEST(ParticleSystem, PausedParticlesFreezeAndSpentOnesGo) {
  ParticleSystem ps;
  ps.EmitSmoke({0, 0, 0}, {10, 0, 0});
  ps.EmitSparks({0, 1, 0}, {0, 1, 0}, 5);
  const std::vector<Particle> before = ps.particles();
  ps.Update(0.0f);
  ASSERT_EQ(ps.particles().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ps.particles()[i].position, before[i].position);

  ps.Update(0.1f);
  const Particle& smoke = ps.particles().front();
  EXPECT_GT(smoke.position.y, before.front().position.y) << "smoke rises";
  EXPECT_GT(smoke.size, before.front().size) << "and spreads";
  for (int i = 0; i < 40; ++i) ps.Update(0.1f);  // longer than any particle lives
  EXPECT_TRUE(ps.particles().empty());
}

}  // namespace
}  // namespace brim::test
