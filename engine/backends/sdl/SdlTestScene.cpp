/*
 * Builds one self-contained demo scene for the engine's drawing and touch paths. Small lambdas
 * paint the textures pixel by pixel through makeTexture, and createSdlTestScene hangs sprites,
 * shapes, emitters and a scroll view using them on a new scene. Children with the same z order
 * rely on the order they are added in, so a label must follow the panel it lies on. After the
 * build, the one thing that still changes the scene from here is the touch listener, which keeps
 * pointers to nodes made during it.
 */
#include "engine/backends/sdl/SdlTestScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"

namespace engine {
namespace {

// Pixels from a function of (x, y) returning straight RGBA.
template <typename F>
Texture2D* makeTexture(int width, int height, F pixel) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixel(x, y, &rgba[(static_cast<size_t>(y) * width + x) * 4]);
  }
  Image image;
  image.initWithRawData(std::move(rgba), width, height, false);
  return Texture2D::createWithImage(image, 1.0f);
}

void set(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

// Cells are 8 pixels wide and dark where the two cell numbers add up to an even number: (0, 8)
// gives 0 + 1, light, and (8, 8) gives 1 + 1, dark. The red strip is tested first, so it replaces
// the upper half of the first row of cells.
Texture2D* checkerTexture() {
  return makeTexture(32, 32, [](int x, int y, uint8_t* p) {
    const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
    if (y < 4) return set(p, 240, 60, 60, 255);  // a red top edge shows which way is up
    set(p, dark ? 40 : 230, dark ? 120 : 230, dark ? 200 : 230, 255);
  });
}

// A soft round dot: the particles' texture.
Texture2D* dotTexture() {
  return makeTexture(16, 16, [](int x, int y, uint8_t* p) {
    // Distances are taken from pixel centres to the middle of the texture, which keeps the dot
    // symmetric. Pixel (7, 7) is 0.71 away, so d is 0.088 and alpha 232; corner (0, 0) gives d =
    // 1.33, where the clamp to 0 keeps a negative value out of the byte.
    const float dx = x + 0.5f - 8, dy = y + 0.5f - 8;
    const float d = std::sqrt(dx * dx + dy * dy) / 8;
    set(p, 255, 255, 255, static_cast<uint8_t>(std::lround(255 * std::max(0.0f, 1 - d))));
  });
}

// A framed panel, 24 pixels square with 8-pixel corners, for the nine-slice.
Texture2D* panelTexture() {
  return makeTexture(24, 24, [](int x, int y, uint8_t* p) {
    const bool border = x < 3 || y < 3 || x > 20 || y > 20;
    const bool corner = (x < 2 || x > 21) && (y < 2 || y > 21);
    // Corner pixels also pass the border test, so they must be cleared first for the panel's
    // corners to be cut off.
    if (corner) return set(p, 0, 0, 0, 0);
    if (border) return set(p, 250, 200, 60, 255);
    set(p, 90, 50, 20, 220);
  });
}

// An endless emitter whose particles keep their colour and fade to alpha 0. At 30 a second and a
// life of up to 1.8 seconds about 54 are alive, under the limit of 60; raising the rate or the
// life means raising that limit too.
ParticleSystem* particles(Texture2D* texture, const BlendFunc& blend, const Color4F& color, const Vec2& at) {
  ParticleSystem* ps = ParticleSystem::createWithTotalParticles(60);
  ps->setTexture(texture);
  ps->setBlendFunc(blend);
  ps->setDuration(-1);
  ps->setEmissionRate(30);
  ps->setLife(1.5f);
  ps->setLifeVar(0.3f);
  ps->setAngle(90);
  ps->setAngleVar(30);
  ps->setSpeed(40);
  ps->setSpeedVar(10);
  ps->setGravity(Vec2(0, -20));
  ps->setStartSize(18);
  ps->setStartSizeVar(4);
  ps->setEndSize(6);
  ps->setStartColor(color);
  ps->setEndColor(Color4F(color.r, color.g, color.b, 0));
  ps->setPosition(at);
  return ps;
}

}  // namespace

Scene* createSdlTestScene(const SdlTestSceneOptions& options) {
  // Seeded on each call and before the first emitter is made, so that building the scene again
  // starts from the same random sequence.
  ParticleSystem::setRandomSeed(20261223);
  Scene* scene = Scene::create();
  const float w = options.width, h = options.height;

  scene->addChild(LayerColor::create(Color4B(24, 30, 54, 255), w, h), -1);

  // Sprites: plain, turned, skewed, scaled + tinted + faded.
  Texture2D* checker = checkerTexture();
  // Upper rows sit at fixed distances from the top while horizontal places are shares of the
  // width. With h = 640 this row is at 570 and the sheet frames at 260; a shorter scene moves them
  // towards the particles, which sit at 0.3 of the height.
  const float row = h - 70;
  Sprite* plain = Sprite::createWithTexture(checker);
  plain->setPosition(w * 0.14f, row);
  Sprite* turned = Sprite::createWithTexture(checker);
  turned->setPosition(w * 0.38f, row);
  turned->setRotation(30);
  Sprite* skewed = Sprite::createWithTexture(checker);
  skewed->setPosition(w * 0.62f, row);
  skewed->setSkewX(25);
  Sprite* tinted = Sprite::createWithTexture(checker);
  tinted->setPosition(w * 0.86f, row);
  tinted->setScale(1.5f);
  tinted->setColor(Color3B(255, 140, 140));
  tinted->setOpacity(150);
  for (Sprite* s : {plain, turned, skewed, tinted}) scene->addChild(s);

  // A nine-slice panel with a label on it.
  SpriteFrame* frame = SpriteFrame::createWithTexture(panelTexture(), Rect(0, 0, 24, 24));
  // The middle patch starts at 8 and is 8 wide, leaving 8 pixels on each side. The 3-pixel border
  // lies wholly in those outer parts, so stretching the panel does not thicken it.
  Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(frame, Rect(8, 8, 8, 8));
  panel->setPreferredSize(Size(w * 0.8f, 64));
  panel->setPosition(w / 2, h - 160);
  scene->addChild(panel);

  FontDefinition title;
  title.fontName = options.fontFile;
  title.fontSize = 30;
  title.fontFillColor = Color4B(255, 255, 255, 255);
  title.outline.enabled = true;
  title.outline.color = Color4B(200, 60, 20, 255);
  title.outline.size = 3;
  title.shadow.enabled = true;
  title.shadow.offset = Size(3, -3);
  title.shadow.color = Color4B(0, 0, 0, 160);
  Label* heading = Label::createWithFontDefinition("huruf jatuh", title);
  heading->setPosition(w / 2, h - 160);
  scene->addChild(heading);

  // A progress bar at 70 %.
  Texture2D* barTexture = makeTexture(8, 8, [](int, int y, uint8_t* p) { set(p, 60, 200, 90 + y * 10, 255); });
  LayerColor* track = LayerColor::create(Color4B(0, 0, 0, 120), w * 0.8f, 18);
  track->setPosition(w * 0.1f, h - 232);
  scene->addChild(track);
  Sprite* barSprite = Sprite::createWithTexture(barTexture);
  ProgressTimer* bar = ProgressTimer::create(barSprite);
  bar->setMidpoint(Vec2(0, 0.5f));
  bar->setBarChangeRate(Vec2(1, 0));
  // The scales turn the 8-pixel texture into the track's size: at w = 360, 288 / 8 = 36 across and
  // 18 / 8 = 2.25 up. The bottom-left anchor lets the bar use the same position as the track.
  bar->setScaleX(w * 0.8f / 8);
  bar->setScaleY(18.0f / 8);
  bar->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  bar->setPosition(w * 0.1f, h - 232);
  bar->setPercentage(70);
  scene->addChild(bar);

  // Draw node shapes.
  DrawNode* shapes = DrawNode::create();
  shapes->drawDot(Vec2(w * 0.2f, h - 290), 18, Color4F(1, 0.8f, 0.2f, 1));
  shapes->drawSegment(Vec2(w * 0.35f, h - 310), Vec2(w * 0.6f, h - 270), 4, Color4F(0.3f, 0.9f, 1, 1));
  shapes->drawPolygon({Vec2(w * 0.7f, h - 310), Vec2(w * 0.9f, h - 310), Vec2(w * 0.8f, h - 270)},
                      Color4F(0.8f, 0.2f, 0.9f, 0.7f), 2, Color4F(1, 1, 1, 1));
  scene->addChild(shapes);

  // Frames of a sprite sheet, each fitted into an equal share of the width.
  if (!options.frames.empty()) {
    // The check for an empty list also keeps this from dividing by zero. Three frames at w = 360
    // get 108 each, centred at 72, 180 and 288.
    const float cell = w * 0.9f / options.frames.size();
    for (size_t i = 0; i < options.frames.size(); ++i) {
      Sprite* sprite = Sprite::createWithSpriteFrameName(options.frames[i]);
      // An unknown name leaves its cell empty; the others keep their places, since those come from
      // the index.
      if (sprite == nullptr) continue;
      const Size size = sprite->getContentSize();
      // The tighter limit wins, which keeps the aspect: a 200 × 100 frame in a cell of 108 gets
      // min(0.513, 0.9) = 0.513. A frame without a size keeps its scale instead of dividing by
      // zero.
      if (size.width > 0 && size.height > 0) sprite->setScale(std::min(cell * 0.95f / size.width, 90.0f / size.height));
      sprite->setPosition(w * 0.05f + cell * (i + 0.5f), h - 380);
      scene->addChild(sprite);
    }
  }

  // Particles: alpha, premultiplied alpha and additive.
  Texture2D* dot = dotTexture();
  scene->addChild(particles(dot, BlendFunc::ALPHA_NON_PREMULTIPLIED, Color4F(1, 0.5f, 0.2f, 1), Vec2(w * 0.2f, h * 0.3f)));
  scene->addChild(particles(dot, BlendFunc::ALPHA_PREMULTIPLIED, Color4F(0.3f, 1, 0.4f, 1), Vec2(w * 0.5f, h * 0.3f)));
  scene->addChild(particles(dot, BlendFunc::ADDITIVE, Color4F(0.3f, 0.5f, 1, 1), Vec2(w * 0.8f, h * 0.3f)));

  // A scroll view that clips a column of stripes taller than itself.
  Node* column = Node::create();
  for (int i = 0; i < 8; ++i) {
    LayerColor* stripe = LayerColor::create(i % 2 ? Color4B(230, 90, 90, 255) : Color4B(250, 230, 120, 255), w * 0.8f, 20);
    stripe->setPosition(0, i * 20.0f);
    column->addChild(stripe);
  }
  ScrollView* scroll = ScrollView::create(Size(w * 0.8f, 70), column);
  // Eight stripes of 20 make 160; this must follow when their count or height changes.
  scroll->setContainerSize(Size(w * 0.8f, 160));
  scroll->setClippingToBounds(true);
  scroll->setPosition(w * 0.1f, 40);
  // Moved down by 30, the column shows its part from 30 to 100 in the 70-high view: the upper half
  // of stripe 1 and all of stripes 2 to 4. The cut through stripe 1 makes the clipping visible.
  scroll->getContainer()->setPosition(0, -30);
  scene->addChild(scroll);

  // Touches: the marker follows taps and each tap bursts particles there.
  Sprite* marker = Sprite::createWithTexture(dot);
  marker->setScale(2.0f);
  marker->setColor(Color3B(255, 255, 120));
  marker->setPosition(w / 2, h * 0.45f);
  scene->addChild(marker, 5);
  FontDefinition small;
  small.fontName = options.fontFile;
  small.fontSize = 18;
  Label* counter = Label::createWithFontDefinition("ketuk: 0", small);
  counter->setPosition(w / 2, h * 0.45f - 36);
  scene->addChild(counter, 5);
  // The count outlives this function, and the listener's lambda captures by value, so a shared
  // integer lets it go on counting from one tap to the next.
  auto taps = std::make_shared<int>(0);
  EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
  // The captured node and texture pointers are plain copies that own nothing, so they must stay
  // valid for as long as the listener can be called.
  listener->onTouchBegan = [=](Touch* touch, Event*) {
    marker->setPosition(touch->getLocation());
    counter->setString("ketuk: " + std::to_string(++*taps));
    ParticleSystem* burst = particles(dot, BlendFunc::ADDITIVE, Color4F(1, 1, 0.4f, 1), touch->getLocation());
    // Overrides the endless duration particles() sets: 200 a second for 0.2 seconds is about 40
    // particles, within the limit of 60. Removing itself when finished keeps emitters from piling
    // up with every tap.
    burst->setDuration(0.2f);
    burst->setEmissionRate(200);
    burst->setAutoRemoveOnFinish(true);
    scene->addChild(burst, 4);
    return true;
  };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
  return scene;
}

}  // namespace engine
