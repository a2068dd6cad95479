/*
 * Turns a track file, JSON value or description into child objects with meshes and colliders.
 * BuildFile reads and parses the text, BuildJson turns it into a TrackDesc, and BuildDesc computes
 * the geometry and creates the objects; whichever stage fails logs the error and returns false.
 * The scene is not touched until the geometry exists, so a failed rebuild leaves the earlier track
 * standing. The finished geometry is then shared with the RacingLine on the same object.
 */
#include "platform/vehicle/TrackBuilder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <unordered_map>

#include "platform/engine/ContentJson.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxArrayCollider.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/MeshData.h"
#include "platform/vehicle/RacingLine.h"

namespace brim {
namespace {

// Clear finds the parts of an earlier build by these names, so a child created under a new name in
// BuildDesc must be listed here too, or a rebuild leaves the old one behind.
const char* const kParts[] = {"Road", "LaneMarkings", "Walls", "Ground", "Embankments", "Structures"};

void Report(const std::string& source, const TrackError& e) {
  if (e.field.empty()) Log::Error("Track {}: {}", source, e.reason);
  else Log::Error("Track {}: field \"{}\": {}", source, e.field, e.reason);
}

// Moves the vectors out of m, so a collider that needs the same positions and indices has to be
// given them before this call.
MeshData* AddMesh(GameObject* o, GeomMesh&& m, Color c) {
  auto* md = o->AddComponent<MeshData>();
  md->positions = std::move(m.positions);
  md->normals = std::move(m.normals);
  md->uvs = std::move(m.uvs);
  md->indices = std::move(m.indices);
  md->color = c;
  md->Changed();
  return md;
}

}  // namespace

void TrackBuilder::Describe(Fields& f) {
  f.Field("track", track);
  f.Field("walls", walls);
  f.Field("ground", ground);
  f.Field("roadColor", roadColor);
  f.Field("markingColor", markingColor);
  f.Field("wallColor", wallColor);
  f.Field("groundColor", groundColor);
}

// The built_ test keeps a track that was already built by a direct call from being built a second
// time.
void TrackBuilder::Awake() {
  if (!track.empty() && !built_) BuildFile(track);
}

RacingLine* TrackBuilder::racingLine() const { return gameObject()->GetComponent<RacingLine>(); }

void TrackBuilder::Clear() {
  // Walks a copy of the child list, so the loop does not depend on what Destroy does to the
  // original. The RacingLine stays, and BuildDesc gives it the new geometry.
  for (GameObject* ch : std::vector<GameObject*>(gameObject()->children()))
    for (const char* n : kParts)
      if (ch->name == n) engine().Destroy(ch);
  built_ = false;
}

bool TrackBuilder::BuildFile(const std::string& contentPath) {
  const std::string full = engine().contentDir().empty() ? contentPath : engine().contentDir() + "/" + contentPath;
  std::string text, why;
  if (contentPath.empty()) {
    Report(contentPath, {"", "no track file is named"});
    return false;
  }
  if (!ReadContentText(full, text, why)) {
    Report(contentPath, {"", full + ": " + why});
    return false;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    Report(contentPath, {"", std::string("not valid JSON: ") + e.what()});
    return false;
  }
  return BuildJson(j, contentPath);
}

bool TrackBuilder::BuildJson(const nlohmann::json& j, const std::string& source) {
  TrackDesc d;
  TrackError err;
  if (!ParseTrack(j, d, err)) {
    Report(source, err);
    return false;
  }
  return BuildDesc(d, source);
}

bool TrackBuilder::BuildDesc(const TrackDesc& d, const std::string& source) {
  TrackError err;
  std::optional<TrackGeometry> g = TrackGeometry::Build(d, &err);
  if (!g) {
    Report(source, err);
    return false;
  }
  // Comes after the geometry check on purpose: from here on nothing returns false.
  Clear();
  auto geom = std::make_shared<const TrackGeometry>(std::move(*g));
  GameObject* root = gameObject();

  GameObject* road = engine().CreateObject("Road", root);
  GeomMesh rm = geom->RoadMesh();
  auto* mc = road->AddComponent<MeshCollider>();
  mc->friction = 1.0f;
  mc->trianglesPerPiece = 64;  // pieces ~64 m long: wheel rays and contacts stay local
  mc->SetMesh(rm.positions, rm.indices);
  AddMesh(road, std::move(rm), roadColor);

  GameObject* marks = engine().CreateObject("LaneMarkings", root);
  AddMesh(marks, geom->LaneMarkingMesh(), markingColor);

  if (walls && geom->wallHeight() > 0.0f) {
    GameObject* w = engine().CreateObject("Walls", root);
    AddMesh(w, geom->WallMesh(), wallColor);
    // Collision uses one box per wall piece instead of the wall mesh; Refresh follows once the
    // list is filled.
    auto* bc = w->AddComponent<BoxArrayCollider>();
    bc->friction = 0.2f;
    bc->boxesPerPiece = 8;
    for (const WallSegment& s : geom->WallSegments()) bc->boxes.push_back({s.center, s.halfExtents, s.rotation});
    bc->Refresh();
  }

  if (ground) {
    const GroundRect gr = geom->Ground();
    GameObject* gnd = engine().CreateObject("Ground", root);
    // Just under the lowest road point, so the road always wins the wheel rays.
    GeomMesh gm = GroundGrid(gr.min, gr.max, gr.y - 0.03f);
    auto* gc = gnd->AddComponent<MeshCollider>();
    gc->friction = 0.7f;
    gc->trianglesPerPiece = 32;
    gc->SetMesh(gm.positions, gm.indices);
    AddMesh(gnd, std::move(gm), groundColor);
    // Hills and bridges stand on banks and piers reaching down to that ground.
    GeomMesh skirt = geom->SkirtMesh(gr.y - 0.03f);
    if (!skirt.indices.empty()) AddMesh(engine().CreateObject("Embankments", root), std::move(skirt), groundColor);
  }
  {
    // Built even when ground is off; the piers then still reach down to the level the ground would
    // have.
    GeomMesh fm = geom->FeatureMesh(geom->Ground().y - 0.03f);
    if (!fm.indices.empty())
      AddMesh(engine().CreateObject("Structures", root), std::move(fm), Color{0.46f, 0.46f, 0.5f, 1.0f});  // concrete
  }

  // A rebuild reuses the existing component, so pointers to it stay good and see the new track.
  RacingLine* line = root->GetComponent<RacingLine>();
  if (!line) line = root->AddComponent<RacingLine>();
  line->SetTrack(geom);
  built_ = true;
  return true;
}

// The cell size is an upper bound: cells shrink to fill the rectangle exactly. A side of 60 m with
// 25 m cells gives ceil(2.4) = 3 cells of 20 m. An empty rectangle still gets one cell.
GeomMesh TrackBuilder::GroundGrid(glm::vec2 min, glm::vec2 max, float y, float cell) {
  GeomMesh m;
  cell = std::max(cell, 1.0f);
  const int nx = std::max(1, static_cast<int>(std::ceil((max.x - min.x) / cell)));
  const int nz = std::max(1, static_cast<int>(std::ceil((max.y - min.y) / cell)));
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      const float fx = static_cast<float>(i) / static_cast<float>(nx), fz = static_cast<float>(j) / static_cast<float>(nz);
      m.positions.push_back({min.x + (max.x - min.x) * fx, y, min.y + (max.y - min.y) * fz});
      m.normals.push_back({0, 1, 0});
      m.uvs.push_back({fx, fz});
    }
  // Vertices lie row by row, so the one at (i, j) has index j * row + i. With nx = 3 a row holds
  // 4, and cell (1, 0) uses a = 1, b = 2, c = 5, d = 6.
  const uint32_t row = static_cast<uint32_t>(nx + 1);
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const uint32_t a = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i), b = a + 1, c = a + row, d = c + 1;
      // Counter-clockwise seen from above (+Y).
      m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
    }
  return m;
}

GameObject* TrackBuilder::Create(Engine& e, const std::string& contentPath, const std::string& name) {
  GameObject* o = e.CreateObject(name);
  auto* b = o->AddComponent<TrackBuilder>();
  if (!b->BuildFile(contentPath)) {
    e.Destroy(o);
    return nullptr;
  }
  // Set after the build, so a failed file is never recorded as this builder's track.
  b->track = contentPath;
  return o;
}

// Leaves the track field empty, since a description has no content path to build from again.
GameObject* TrackBuilder::Create(Engine& e, const TrackDesc& d, const std::string& source, const std::string& name) {
  GameObject* o = e.CreateObject(name);
  auto* b = o->AddComponent<TrackBuilder>();
  if (!b->BuildDesc(d, source)) {
    e.Destroy(o);
    return nullptr;
  }
  return o;
}

}  // namespace brim
