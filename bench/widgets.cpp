// Cost of the effect and list nodes per frame: particle systems of the sizes the game's effects
// use, alone and in a batch node, and a long list scrolled by a drag.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

using namespace engine;

namespace {

// The emission rate is chosen to keep the system full: 60 particles give 240 a second, and at a
// mean life of 0.25 s about 60 are alive at once.
ParticleSystem* burst(int particles) {
  ParticleSystem* ps = ParticleSystem::createWithTotalParticles(particles);
  ps->setEmissionRate(static_cast<float>(particles) * 4.0f);
  ps->setLife(0.25f);
  ps->setLifeVar(0.1f);
  ps->setSpeed(300.0f);
  ps->setSpeedVar(100.0f);
  ps->setAngleVar(180.0f);
  ps->setGravity(Vec2(0, -500));
  ps->setStartSize(24.0f);
  ps->setEndSize(4.0f);
  ps->setBlendAdditive(true);
  return ps;
}

// Purging first drops the director left by an earlier run, so a benchmark starts from a new one
// with only its own scene.
Scene* freshScene() {
  Director::purgeInstance();
  Scene* scene = Scene::create();
  Director::getInstance()->runWithScene(scene);
  return scene;
}

void BM_ParticleFrame(benchmark::State& state) {
  Scene* scene = freshScene();
  const bool batched = state.range(1) != 0;
  // The capacity of 2048 is the largest case, 8 systems of 256 particles.
  Node* parent = batched ? static_cast<Node*>(ParticleBatchNode::createWithTexture(nullptr, 2048)) : Node::create();
  scene->addChild(parent);
  for (int i = 0; i < 8; ++i) parent->addChild(burst(static_cast<int>(state.range(0))));
  Director* d = Director::getInstance();
  // 30 frames are half a second, longer than the longest life of 0.25 + 0.1 s, so the timed loop
  // sees a steady state.
  for (int i = 0; i < 30; ++i) d->mainLoop(1.0f / 60.0f);  // fill the systems
  for (auto _ : state) d->mainLoop(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * 8 * state.range(0));
  Director::purgeInstance();
}
BENCHMARK(BM_ParticleFrame)->Args({60, 0})->Args({256, 0})->Args({256, 1});

class Rows : public TableViewDataSource {
 public:
  Size cellSizeForTable(TableView*) override { return Size(600, 138); }
  // A row is built only when the table has no cell to hand back, so a steady drag measures reuse
  // rather than creation.
  TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override {
    TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
      cell = TableViewCell::create();
      cell->addChild(LayerColor::create(Color4B(40, 40, 60, 255), 600, 134));
    }
    return cell;
  }
  ssize_t numberOfCellsInTableView(TableView*) override { return 200; }
};

void BM_TableDrag(benchmark::State& state) {
  Scene* scene = freshScene();
  Rows rows;
  TableView* table = TableView::create(&rows, Size(600, 700));
  scene->addChild(table);
  Director* d = Director::getInstance();
  float y = 100.0f;
  d->handleTouchesBegan({{1, Vec2(300, y)}});
  for (auto _ : state) {
    // The finger stays down throughout: it moves 5 units a frame from 100 to 650, then jumps back
    // to 100 in one move.
    y = y >= 650.0f ? 100.0f : y + 5.0f;
    d->handleTouchesMoved({{1, Vec2(300, y)}});
    d->mainLoop(1.0f / 60.0f);
  }
  d->handleTouchesEnded({{1, Vec2(300, y)}});
  Director::purgeInstance();
}
BENCHMARK(BM_TableDrag);

}  // namespace
