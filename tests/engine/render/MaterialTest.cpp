/*
 * Checks where a renderer's material and mesh come from and how long they are shared. A material
 * is fetched by name as one common object, copied when a renderer asks for its own, or described
 * inside a template. The template test writes JSON to a temporary assets directory, loads and
 * instantiates it, then inspects the resulting renderers. The assets directory, resource cache and
 * renderer list are process-wide, so that test restores or empties them as it goes. Shader
 * property ids and the built-in meshes are checked on their own at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Paths.h"
#include "tests/support/Fixtures.h"

namespace {

class MaterialTest : public rdtest::EngineTest {};

TEST_F(MaterialTest, SharedMaterialIsOneObjectAndAnOwnCopyStaysApart) {
  auto blue = eng::Material::shared("Blue");
  EXPECT_EQ(eng::Material::shared("Blue"), blue);
  blue->setFloat("_Fill", 0.25f);

  auto a = eng::Object::create("a")->addComponent<eng::MeshRenderer>();
  auto b = eng::Object::create("b")->addComponent<eng::MeshRenderer>();
  a->sharedMaterial = b->sharedMaterial = blue;
  // Until a renderer has its own material, it draws with the shared one itself, not a copy.
  EXPECT_EQ(a->drawnMaterial(), blue.get());

  // A change to the shared material shows on every renderer that holds it.
  blue->setFloat("_Fill", 0.5f);
  EXPECT_FLOAT_EQ(b->drawnMaterial()->getFloat("_Fill"), 0.5f);

  // The own material starts as a copy and moves alone.
  a->material()->setTextureOffset("_MainTex", {0.3f, 0});
  a->material()->setFloat("_Fill", 1);
  // Repeated calls must return the same copy, or edits made through an earlier call would be lost.
  EXPECT_EQ(a->material(), a->material());
  EXPECT_FLOAT_EQ(a->drawnMaterial()->mainTextureOffset().x, 0.3f);
  EXPECT_FLOAT_EQ(blue->getFloat("_Fill"), 0.5f);
  EXPECT_FLOAT_EQ(blue->mainTextureOffset().x, 0);
  EXPECT_EQ(b->drawnMaterial(), blue.get());
}

TEST_F(MaterialTest, UnsetPropertiesReadAsDefaults) {
  eng::Material m;
  // Reading an unset float gives 0, so hasFloat is the way to tell it from a stored 0.
  EXPECT_FALSE(m.hasFloat("_Fill"));
  EXPECT_EQ(m.getFloat("_Fill"), 0);
  EXPECT_EQ(m.getColor("_SurfaceColor"), (eng::Color{1, 1, 1, 1}));
  EXPECT_EQ(m.getTextureOffset("_MainTex"), (eng::Vec2{0, 0}));
  // Without a property name, the colour goes to "_Color", which color() reads back.
  m.setColor(eng::Color{1, 0, 0, 1});
  EXPECT_TRUE(m.hasColor("_Color"));
  EXPECT_EQ(m.color(), (eng::Color{1, 0, 0, 1}));
}

TEST_F(MaterialTest, TemplatesNameSharedMaterialsOrDescribeTheirOwn) {
  std::string dir = rdtest::tempDir("materials");
  std::string old = eng::Paths::assetsDir();
  eng::Paths::setAssetsDir(dir);
  std::filesystem::create_directories(dir + "/Materials");
  // The unnamed stream closes at the end of its statement, so the file is complete on disk before
  // anything loads it.
  std::ofstream(dir + "/Materials/Red.json")
      << R"({"color": [1, 0, 0], "floats": {"_Fill": 0.75}, "texture": "Sprites/lane"})";
  // A material given as a string names a shared file under Materials, while an object describes
  // one for that renderer.
  std::ofstream(dir + "/Note.json") << R"({"name": "note", "children": [
      {"name": "a", "components": [{"type": "MeshRenderer", "fields": {"mesh": "note", "material": "Red"}}]},
      {"name": "b", "components": [{"type": "MeshRenderer", "fields": {"mesh": "lane", "material": "Red"}}]},
      {"name": "c", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "Sprites/star", "size": [2, 3],
         "material": {"color": [0, 1, 0, 0.5], "offsets": {"_MainTex": [0.5, 0]}}}}]}]})";
  // Drops whatever was loaded under the old directory, so that lookups go to the new files.
  eng::Resources::clearCache();
  auto t = eng::Resources::load("Note");
  ASSERT_TRUE(t);
  auto root = eng::Resources::instantiate(*t);
  // Instantiating is done with the files, so the old directory returns before the checks, and
  // clearing the cache keeps this Note from reaching later tests.
  eng::Paths::setAssetsDir(old);
  eng::Resources::clearCache();

  auto a = root->find("a")->getComponent<eng::MeshRenderer>();
  auto b = root->find("b")->getComponent<eng::MeshRenderer>();
  auto c = root->find("c")->getComponent<eng::SpriteRenderer>();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->sharedMaterial, b->sharedMaterial);
  // The file lists three colour numbers; the missing alpha becomes 1.
  EXPECT_EQ(a->sharedMaterial->color(), (eng::Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(a->sharedMaterial->getFloat("_Fill"), 0.75f);
  EXPECT_EQ(a->sharedMaterial->mainTexture, "Sprites/lane");
  ASSERT_NE(a->drawnMesh(), nullptr);
  EXPECT_EQ(a->drawnMesh()->name, "note");
  EXPECT_EQ(c->sprite, "Sprites/star");
  EXPECT_EQ(c->size, (eng::Vec2{2, 3}));
  EXPECT_EQ(c->drawnMaterial()->color(), (eng::Color{0, 1, 0, 0.5f}));
  EXPECT_FLOAT_EQ(c->drawnMaterial()->mainTextureOffset().x, 0.5f);
  // Renderers that have woken are listed for drawing; destroyed ones leave the list.
  EXPECT_EQ(eng::Renderer::all().size(), 3u);
  eng::destroy(root);
  EXPECT_TRUE(eng::Renderer::all().empty());
}

TEST(Shader, PropertyIdsAreStablePerName) {
  int color = eng::Shader::propertyToID("_Color");
  int mode = eng::Shader::propertyToID("_Mode");
  EXPECT_NE(color, mode);
  EXPECT_EQ(eng::Shader::propertyToID("_Color"), color);
  EXPECT_EQ(eng::Shader::propertyName(mode), "_Mode");
  // Ids that were never handed out, negative or far too large, give an empty name instead of
  // failing.
  EXPECT_EQ(eng::Shader::propertyName(-1), "");
  EXPECT_EQ(eng::Shader::propertyName(1 << 20), "");
}

TEST(StageMeshes, EveryBuiltinShapeIsWholeTrianglesOnTheFloor) {
  for (const auto& name : eng::Mesh::builtinNames()) {
    SCOPED_TRACE(name);
    auto m = eng::Mesh::builtin(name);
    ASSERT_TRUE(m);
    // Asking twice gives the same mesh object, so callers share its vertices and must not treat it
    // as their own.
    EXPECT_EQ(m, eng::Mesh::builtin(name));
    ASSERT_FALSE(m->indices.empty());
    EXPECT_EQ(m->indices.size() % 3, 0u);
    // An index outside the vertex array would make a renderer read past its end.
    for (int i : m->indices) {
      ASSERT_GE(i, 0);
      ASSERT_LT(i, static_cast<int>(m->vertices.size()));
    }
    for (const auto& v : m->vertices) {
      // Footprints fit a unit square centred on the origin, so an object's scale is also its
      // largest width and depth.
      EXPECT_LE(std::abs(v.position.x), 0.5f);
      EXPECT_LE(std::abs(v.position.z), 0.5f);
    }
  }
  EXPECT_EQ(eng::Mesh::builtin("nothing"), nullptr);
}

}  // namespace
