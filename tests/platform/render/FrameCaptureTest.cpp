/*
 * Draws a frame of three flat colours and checks that capturing it, to a PNG file or to an image
 * in memory, keeps it upright with rows counted from the top. An impossible path checks the error
 * report.
 */
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdio>

#include "RenderFixture.h"

namespace brim::test {
namespace {

// The pattern differs between left and right and between top and bottom, so a mirrored or flipped
// capture shows up in the samples.
class FrameCaptureTest : public RenderTest {
 protected:
  // Red top-left quadrant, green top-right, blue below.
  void DrawQuadrants() {
    BeginUI();
    UIStyle s;
    s.colour = {1, 0, 0, 1};
    ui_->DrawRect({0, 0, kWidth / 2, kHeight / 2}, s);
    s.colour = {0, 1, 0, 1};
    ui_->DrawRect({kWidth / 2, 0, kWidth / 2, kHeight / 2}, s);
    s.colour = {0, 0, 1, 1};
    ui_->DrawRect({0, kHeight / 2, kWidth, kHeight / 2}, s);
    ui_->EndFrame();
  }
};

TEST_F(FrameCaptureTest, ScreenshotIsAnUprightPng) {
  DrawQuadrants();
  const std::string path = testing::TempDir() + "/brim_shot.png";
  // Removes a file left by an earlier run, which could otherwise be read back as if this capture
  // had written it.
  std::remove(path.c_str());
  std::string error;
  ASSERT_TRUE(FrameCapture::Screenshot(path, kWidth, kHeight, &error)) << error;
  int w = 0, h = 0, n = 0;
  // Asks for 4 channels whatever the file holds, which is why the lookup below steps 4 bytes per
  // pixel.
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr) << stbi_failure_reason();
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  auto at = [&](int x, int y) {
    const unsigned char* p = px + (y * w + x) * 4;
    return glm::u8vec4(p[0], p[1], p[2], p[3]);
  };
  // If the rows were written bottom up, this corner would be blue.
  EXPECT_EQ(at(2, 2), glm::u8vec4(255, 0, 0, 255));
  EXPECT_EQ(at(kWidth - 2, 2), glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(at(2, kHeight - 2), glm::u8vec4(0, 0, 255, 255));
  stbi_image_free(px);
}

TEST_F(FrameCaptureTest, ReadPixelsOfABlockCountsFromTheTopLeft) {
  DrawQuadrants();
  // A block straddling the middle: its top half is red/green, its bottom half blue.
  const Image block = FrameCapture::ReadPixels(kWidth / 2 - 10, kHeight / 2 - 10, 20, 20, kHeight);
  ASSERT_EQ(block.width(), 20);
  EXPECT_PIXEL_NEAR(block, 2, 2, glm::vec4(1, 0, 0, 1), 0);
  EXPECT_PIXEL_NEAR(block, 17, 2, glm::vec4(0, 1, 0, 1), 0);
  EXPECT_PIXEL_NEAR(block, 10, 17, glm::vec4(0, 0, 1, 1), 0);
}

TEST_F(FrameCaptureTest, UnwritablePathIsAnError) {
  std::string error;
  EXPECT_FALSE(FrameCapture::Screenshot("/nonexistent/dir/shot.png", kWidth, kHeight, &error));
  // The message has to name the path that failed.
  EXPECT_NE(error.find("/nonexistent/dir/shot.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace brim::test
