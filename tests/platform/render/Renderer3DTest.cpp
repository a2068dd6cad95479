/*
 * Renders small 3D scenes and checks single pixels of the captured picture, backed by the
 * renderer's counters where pixels can't tell how the work was done. A drawing test submits meshes
 * between BeginFrame and EndFrame and reads pixels or stats only after EndFrame. Outside the
 * shading table the materials are unlit, so an expected colour is the material's or texel's own.
 * The camera looks along -Z from the positive side, with the box at the origin in front of it.
 * Mesh refusal and the render target, including its use as a UI image, are covered last.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Color.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Texture.h"
#include "RenderFixture.h"

namespace brim::test {
namespace {

class Renderer3DTest : public RenderTest {};

struct ShadeCase {
  const char* name;
  MeshMaterial material;
  // The way the light travels, not where it comes from: {0, 0, -1} strikes the face turned to the
  // camera squarely, {0, 0, 1} reaches the box from behind.
  glm::vec3 lightDirection;
  // At 0 the material's colour must come through unchanged; at 5 the fog replaces it completely.
  float fogDensity;
  glm::vec4 expected;  // at the centre of the box's front face
};

TEST_F(Renderer3DTest, BoxFacingTheCameraIsShadedAsAsked) {
  MeshMaterial grey;
  // Stays lit, unlike the other materials here. The two grey cases split the light: 0.2 is left
  // from behind and 0.8 arrives head-on, so the directional part is 0.6. The face then shows 0.5 *
  // 0.8 = 0.4 or 0.5 * 0.2 = 0.1.
  grey.colour = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
  MeshMaterial seeThrough = Unlit({1, 1, 1, 0.5f});
  const ShadeCase cases[] = {
      {"unlit keeps its colour", Unlit({1, 0, 0, 1}), {0, 0, -1}, 0, {1, 0, 0, 1}},
      {"lit head-on gets ambient + light", grey, {0, 0, -1}, 0, glm::vec4(0.5f * 0.8f)},
      {"light from behind leaves ambient", grey, {0, 0, 1}, 0, glm::vec4(0.5f * 0.2f)},
      {"thick fog hides it", Unlit({1, 0, 0, 1}), {0, 0, -1}, 5.0f, {0, 0.25f, 0.5f, 1}},
      {"half alpha blends over the background", seeThrough, {0, 0, -1}, 0, glm::vec4(0.5f)},
  };
  for (const ShadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameParams p = Params();
    p.lightDirection = c.lightDirection;
    p.fogDensity = c.fogDensity;
    // Set in all the cases, so those with zero density also show that the fog colour doesn't leak
    // in.
    p.fogColour = {0, 0.25f, 0.5f};
    renderer_->BeginFrame(p, kWidth, kHeight);
    renderer_->Draw(*box_, glm::mat4(1.0f), c.material);
    renderer_->EndFrame();
    const Image img = Frame();
    EXPECT_PIXEL_NEAR(img, kWidth / 2, kHeight / 2, c.expected, 2);
    // Zero tolerance, even with thick fog: fog tints drawn surfaces, not the cleared background.
    EXPECT_PIXEL_NEAR(img, 5, 5, glm::vec4(0, 0, 0, 1), 0);  // background untouched
  }
}

TEST_F(Renderer3DTest, InterleavedMeshesAreGroupedButKeepTheirOwnColoursAndPlaces) {
  std::string error;
  auto other = Mesh::Create(MeshBuilder::Box(glm::vec3(0.6f)), &error);
  ASSERT_TRUE(other) << error;
  renderer_->BeginFrame(Params(), kWidth, kHeight);
  renderer_->Draw(*box_, glm::translate(glm::mat4(1), {-1.2f, 0, 0}), Unlit({1, 0, 0, 1}));
  // Comes between two draws of box_, so drawing strictly in call order would need three batches.
  // Gathering by mesh gives two, and the pixel checks below show that neither matrices nor colours
  // got swapped on the way.
  renderer_->Draw(*other, glm::mat4(1), Unlit({0, 1, 0, 1}));
  renderer_->Draw(*box_, glm::translate(glm::mat4(1), {1.2f, 0, 0}), Unlit({0, 0, 1, 1}));
  renderer_->EndFrame();
  const Image img = Frame();
  EXPECT_EQ(renderer_->stats().draws, 3);
  EXPECT_EQ(renderer_->stats().batches, 2);  // the two red/blue boxes share one call
  const int step = 100;                      // 1.2 m at the front faces' distance
  EXPECT_PIXEL_NEAR(img, kWidth / 2 - step, kHeight / 2, glm::vec4(1, 0, 0, 1), 1);
  EXPECT_PIXEL_NEAR(img, kWidth / 2, kHeight / 2, glm::vec4(0, 1, 0, 1), 1);
  EXPECT_PIXEL_NEAR(img, kWidth / 2 + step, kHeight / 2, glm::vec4(0, 0, 1, 1), 1);
}

TEST_F(Renderer3DTest, CullsWhatIsOutOfViewButNotWhatPokesIn) {
  renderer_->BeginFrame(Params(), kWidth, kHeight);
  renderer_->Draw(*box_, glm::translate(glm::mat4(1), {0, 0, 10}), Unlit({1, 0, 0, 1}));  // behind the camera
  renderer_->Draw(*box_, glm::translate(glm::mat4(1), {40, 0, 0}), Unlit({1, 0, 0, 1}));  // far to the side
  // Centre off screen to the left, but scaled up so its right side shows at the left edge.
  glm::mat4 big = glm::scale(glm::translate(glm::mat4(1), {-4.5f, 0, -2}), glm::vec3(6, 1, 1));
  // Testing the centre point alone would drop this box. The bounds used for culling have to
  // include the matrix's scale, here six times the width.
  renderer_->Draw(*box_, big, Unlit({0, 1, 0, 1}));
  renderer_->EndFrame();
  // Culled meshes don't count as draws: three calls split into 2 culled and 1 drawn.
  EXPECT_EQ(renderer_->stats().culled, 2);
  EXPECT_EQ(renderer_->stats().draws, 1);
  EXPECT_PIXEL_NEAR(Frame(), 3, kHeight / 2, glm::vec4(0, 1, 0, 1), 1);
}

TEST_F(Renderer3DTest, MirroredModelMatrixStillShowsFrontFaces) {
  std::string error;
  // A plane is one-sided, so a winding mistake under mirroring would cull it away.
  auto plane = Mesh::Create(MeshBuilder::Plane({1, 1}), &error);
  ASSERT_TRUE(plane) << error;
  // Turns the plane's upward normal (+Y) to +Z, towards the camera.
  const glm::mat4 facing = glm::rotate(glm::mat4(1), glm::radians(90.0f), {1, 0, 0});
  // A scale of -1 on one axis makes the determinant negative, which reverses the triangles'
  // winding on screen. The renderer has to allow for that when it culls back faces.
  for (float sx : {1.0f, -1.0f}) {
    SCOPED_TRACE(sx);
    renderer_->BeginFrame(Params(), kWidth, kHeight);
    renderer_->Draw(*plane, glm::scale(facing, {sx, 1, 1}), Unlit({1, 1, 0, 1}));
    renderer_->EndFrame();
    EXPECT_PIXEL_NEAR(Frame(), kWidth / 2, kHeight / 2, glm::vec4(1, 1, 0, 1), 1);
  }
}

TEST_F(Renderer3DTest, TextureOffsetScrollsTheTexture) {
  // Left texel red, right texel blue, nearest filtering so halves are crisp.
  const std::uint8_t px[8] = {255, 0, 0, 255, 0, 0, 255, 255};
  TextureOptions o;
  o.linear = false;
  // Needed because the offset pushes u past 1: the right half must wrap round to the first texel
  // instead of sticking at the edge.
  o.repeat = true;
  std::string error;
  auto tex = Texture::Create(2, 1, TextureFormat::Rgba8, px, o, &error);
  ASSERT_TRUE(tex) << error;
  struct Case {
    // In units of the whole texture. With 0.5 a point at u = 0.25 reads 0.75 (blue) and one at
    // 0.75 reads 1.25, which wraps to 0.25 (red). 1.0 is a full turn and looks like 0.
    float offset;
    glm::vec4 left, right;
  } cases[] = {{0.0f, {1, 0, 0, 1}, {0, 0, 1, 1}}, {0.5f, {0, 0, 1, 1}, {1, 0, 0, 1}}, {1.0f, {1, 0, 0, 1}, {0, 0, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    MeshMaterial m = Unlit({1, 1, 1, 1});
    // A bare pointer: tex must stay alive until the frame has been drawn.
    m.texture = tex.get();
    m.uvOffset = {c.offset, 0};
    renderer_->BeginFrame(Params(), kWidth, kHeight);
    renderer_->Draw(*box_, glm::mat4(1), m);
    renderer_->EndFrame();
    const Image img = Frame();
    EXPECT_PIXEL_NEAR(img, kWidth / 2 - 25, kHeight / 2, c.left, 1);
    EXPECT_PIXEL_NEAR(img, kWidth / 2 + 25, kHeight / 2, c.right, 1);
  }
}

TEST_F(Renderer3DTest, LargeMeshUsesWideIndicesAndDraws) {
  std::string error;
  auto ground = Mesh::Create(MeshBuilder::Plane({4, 4}, 300), &error);  // 90601 vertices
  ASSERT_TRUE(ground) << error;
  // 300 cells a side give 301 * 301 vertices. A 16-bit index stops at 65535, so the last vertex,
  // 90600, would wrap to 25064.
  EXPECT_EQ(ground->indexType(), static_cast<unsigned>(GL_UNSIGNED_INT));
  renderer_->BeginFrame(Params(), kWidth, kHeight);
  renderer_->Draw(*ground, glm::rotate(glm::mat4(1), glm::radians(90.0f), {1, 0, 0}), Unlit({0, 1, 1, 1}));
  renderer_->EndFrame();
  const Image img = Frame();
  EXPECT_PIXEL_NEAR(img, kWidth / 2, kHeight / 2, glm::vec4(0, 1, 1, 1), 1);
  EXPECT_PIXEL_NEAR(img, kWidth / 2 + 80, kHeight / 2 + 80, glm::vec4(0, 1, 1, 1), 1);
}

TEST_F(Renderer3DTest, BadMeshGeometryIsRefusedWithTheReason) {
  MeshGeometry d = MeshBuilder::Box(glm::vec3(1));
  // Far beyond the box's vertices. The error has to name this index so that the bad data can be
  // found.
  d.indices.back() = 999;
  std::string error;
  EXPECT_EQ(Mesh::Create(d, &error), nullptr);
  EXPECT_NE(error.find("999"), std::string::npos) << error;
  // A live mesh keeps its geometry when an update is refused.
  auto mesh = Mesh::Create(MeshBuilder::Box(glm::vec3(1)), &error);
  ASSERT_TRUE(mesh);
  EXPECT_FALSE(mesh->Update(d, &error));
  // Six faces of two triangles, three indices each.
  EXPECT_EQ(mesh->indexCount(), 36);
}

TEST_F(Renderer3DTest, MiniMapRenderTargetShowsUprightInTheUI) {
  std::string error;
  auto target = RenderTarget::Create(64, 64, &error);
  ASSERT_TRUE(target) << error;
  // The mini map camera sees a green box in the upper half of its picture.
  renderer_->BeginFrame(Params(), *target);
  renderer_->Draw(*box_, glm::translate(glm::mat4(1), {0, 0.8f, 0}), Unlit({0, 1, 0, 1}));
  renderer_->EndFrame();
  const Image direct = FrameCapture::ReadTarget(*target);
  // Rows count from the top here, while OpenGL's start at the bottom, so a missing flip would swap
  // these two results.
  EXPECT_PIXEL_NEAR(direct, 32, 12, glm::vec4(0, 1, 0, 1), 1);
  EXPECT_PIXEL_NEAR(direct, 32, 52, glm::vec4(0, 0, 0, 1), 1);

  BeginUI();
  // Drawn at twice the target's size, so the probes double as well: (32, 12) becomes (64, 24) and
  // (32, 52) becomes (64, 104).
  ui_->DrawImage(target->colour(), {0, 0, 128, 128}, UIStyle{});
  ui_->EndFrame();
  const Image img = Frame();
  EXPECT_PIXEL_NEAR(img, 64, 24, glm::vec4(0, 1, 0, 1), 1);
  EXPECT_PIXEL_NEAR(img, 64, 104, glm::vec4(0, 0, 0, 1), 1);

  ASSERT_TRUE(target->Resize(32, 16, &error)) << error;
  EXPECT_EQ(target->colour().width(), 32);
  EXPECT_FALSE(target->Resize(0, 16, &error));
}

}  // namespace
}  // namespace brim::test
