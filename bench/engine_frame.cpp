// Cost of one engine frame and of one touch dispatch on scenes of the size a round builds.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

// Purges the director before building, so callers must fetch Director::getInstance() after this
// call, not before it.
Scene* buildScene(int nodes, bool withListeners) {
  Director::purgeInstance();
  Scene* scene = Scene::create();
  Director::getInstance()->runWithScene(scene);
  for (int i = 0; i < nodes; ++i) {
    LayerColor* tile = LayerColor::create(Color4B(200, 100, 50, 255), 40, 40);
    // Twenty tiles a row, 30 apart but 40 wide, so neighbours overlap; i / 20 divides as integers
    // before the cast: tile 47 sits at (210, 60).
    tile->setPosition(static_cast<float>(i % 20) * 30, static_cast<float>(i / 20) * 30);
    scene->addChild(tile, i % 5);
    // The second scale is the inverse of the first, so the endless loop returns to its starting
    // size instead of drifting.
    tile->runAction(RepeatForever::create(Sequence::create({
        EaseSineOut::create(ScaleBy::create(0.4f, 1.05f)),
        EaseSineIn::create(ScaleBy::create(0.4f, 1.0f / 1.05f)),
    })));
    if (withListeners) {
      auto* l = EventListenerTouchOneByOne::create();
      l->onTouchBegan = [tile](Touch* t, Event*) { return tile->getBoundingBox().containsPoint(t->getLocation()); };
      Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, tile);
    }
  }
  return scene;
}

void BM_Frame(benchmark::State& state) {
  buildScene(static_cast<int>(state.range(0)), false);
  Director* d = Director::getInstance();
  for (auto _ : state) d->mainLoop(1.0f / 60.0f);
  // Counts one item per node per frame, which makes the 100 and 500 node runs comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Director::purgeInstance();
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(500);

void BM_TouchDispatch(benchmark::State& state) {
  buildScene(static_cast<int>(state.range(0)), true);
  Director* d = Director::getInstance();
  // One untimed frame of zero length runs before any touch is sent.
  d->mainLoop(0.0f);
  for (auto _ : state) {
    d->handleTouchesBegan({{1, Vec2(100, 100)}});
    // Ends touch id 1 so the next iteration can begin it afresh.
    d->handleTouchesEnded({{1, Vec2(100, 100)}});
  }
  Director::purgeInstance();
}
BENCHMARK(BM_TouchDispatch)->Arg(100)->Arg(500);

}  // namespace
