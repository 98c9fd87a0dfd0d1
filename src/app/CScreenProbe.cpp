/*
 * Answers what the running scene shows at this moment, straight from the node tree. The frame and
 * label queries walk the visible nodes in drawing order, drop those that are fully transparent or
 * off the screen, and keep the box centre of the rest in scene coordinates. Frame queries also ask
 * whether a touch at that centre would get through, and the text listing joins both with centres
 * turned into design coordinates. Nothing is cached between calls and the node pointers handed out
 * are not owned, so use a result at once.
 */
#include "app/CScreenProbe.h"

#include <cstdio>

#include "engine/events/EventDispatcher.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "ui/LayoutGlobals.h"

namespace {

constexpr float kDesignWidth = 640.0f;
constexpr float kDesignHeight = 960.0f;

// Asks for the frame size on every call, so a changed size counts from the next query on.
engine::Rect ScreenRect() {
  const engine::Size frame = engine::Director::getInstance()->getFrameSize();
  return engine::Rect(0, 0, frame.width, frame.height);
}

bool OnScreen(const engine::Node* node, engine::Vec2* centre) {
  if (node->getDisplayedOpacity() == 0) return false;
  const engine::Rect box = node->getWorldBoundingBox();
  // A box partly on the screen is enough, so the centre itself may lie outside: a box from x -80
  // to 20 passes with its centre at -30, and TouchReaches then refuses that point. `centre` is
  // written only on success.
  if (box.size.width <= 0 || box.size.height <= 0 || !box.intersectsRect(ScreenRect())) return false;
  *centre = engine::Vec2(box.getMidX(), box.getMidY());
  return true;
}

// Visible nodes of the running scene in drawing order (children below zero first).
void DrawOrder(engine::Node* node, std::vector<engine::Node*>& out) {
  if (!node->isVisible()) return;
  // The split below relies on ascending z order, so the sort must come first. With children at -1,
  // 0 and 2 the output is -1, the node itself, 0, 2. An invisible node has already returned, which
  // leaves out its whole subtree.
  node->sortAllChildren();
  const std::vector<engine::Node*>& children = node->getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) DrawOrder(children[i], out);
  out.push_back(node);
  for (; i < children.size(); ++i) DrawOrder(children[i], out);
}

std::vector<engine::Node*> VisibleNodes() {
  std::vector<engine::Node*> out;
  // Without a running scene the list stays empty, and the queries built on it return nothing.
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) DrawOrder(scene, out);
  return out;
}

engine::SpriteFrame* FrameOf(engine::Node* node) {
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) return sprite->getSpriteFrame();
  if (auto* nine = dynamic_cast<engine::Scale9Sprite*>(node)) return nine->getSpriteFrame();
  return nullptr;
}

// A sprite made from a file rather than a sheet's frame is known by its file's name.
std::string FileNameOf(engine::Node* node) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  if (!sprite || !sprite->getTexture()) return std::string();
  const std::string& path = sprite->getTexture()->getPath();
  const size_t slash = path.find_last_of('/');
  // "img/ui/ok.png" gives "ok.png"; a path without a slash is returned whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FrameNameOf(engine::Node* node) {
  engine::SpriteFrame* frame = FrameOf(node);
  if (frame) {
    // The cache's name wins. The file name is the fallback for a node without a frame, or with one
    // the cache cannot name.
    const std::string name = engine::SpriteFrameCache::getInstance()->getNameOfSpriteFrame(frame);
    if (!name.empty()) return name;
  }
  return FileNameOf(node);
}

}  // namespace

engine::Vec2 CScreenProbe::DesignToScene(const engine::Vec2& design) {
  // Linear in each axis: design x 320 is half of 640, so it lands at DESIGN_PIVOT_LEFT plus half
  // of DESIGN_WIDTH. SceneToDesign is the exact inverse and must change along with it.
  return engine::Vec2(DESIGN_PIVOT_LEFT + design.x * DESIGN_WIDTH / kDesignWidth,
                      DESIGN_PIVOT_BOTTOM + design.y * DESIGN_HEIGHT / kDesignHeight);
}

engine::Vec2 CScreenProbe::SceneToDesign(const engine::Vec2& scene) {
  return engine::Vec2((scene.x - DESIGN_PIVOT_LEFT) * kDesignWidth / DESIGN_WIDTH,
                      (scene.y - DESIGN_PIVOT_BOTTOM) * kDesignHeight / DESIGN_HEIGHT);
}

bool CScreenProbe::TouchReaches(engine::Node* node, const engine::Vec2& point) {
  if (!ScreenRect().containsPoint(point)) return false;
  engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
  if (!events->touchWouldReach(node, point)) return false;
  // A menu speaks for all its items: the one under the point must be the node's own.
  for (engine::Node* n = node; n && n->getParent(); n = n->getParent()) {
    auto* item = dynamic_cast<engine::MenuItem*>(n);
    auto* menu = item ? dynamic_cast<engine::Menu*>(item->getParent()) : nullptr;
    // The walk goes upwards because the node may be an item's image rather than the item. The
    // nearest item that sits in a menu decides, so an overlapping neighbour under the point makes
    // this false.
    if (menu) return menu->getItemAt(point) == item;
  }
  return true;
}

std::vector<SProbeNode> CScreenProbe::FrameNodes(const std::string& frame) {
  std::vector<SProbeNode> out;
  engine::SpriteFrame* wanted = nullptr;
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  // A name the cache does not hold leaves `wanted` null, and then only file names can match.
  if (!frame.empty() && frames->hasSpriteFrame(frame)) wanted = frames->getSpriteFrameByName(frame);
  for (engine::Node* node : VisibleNodes()) {
    engine::SpriteFrame* shown = FrameOf(node);
    std::string name;
    if (!frame.empty()) {
      // Frames are compared by pointer. The file name counts only when the node has no frame or
      // the cache has no such name, so a node showing a different cached frame is left out.
      if (wanted && shown == wanted) {
        name = frame;
      } else if (FileNameOf(node) == frame && (!shown || !wanted)) {
        name = frame;
      } else {
        continue;
      }
    } else {
      name = FrameNameOf(node);
      if (name.empty()) continue;
    }
    SProbeNode found;
    if (!OnScreen(node, &found.m_vCentre)) continue;
    found.m_pcNode = node;
    found.m_sFrame = name;
    // Unreachable nodes are returned too, with the flag false; callers that mean to tap must check
    // it.
    found.m_bReachable = TouchReaches(node, found.m_vCentre);
    out.push_back(found);
  }
  return out;
}

std::vector<SProbeLabel> CScreenProbe::Labels() {
  std::vector<SProbeLabel> out;
  for (engine::Node* node : VisibleNodes()) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label || label->getString().empty()) continue;
    SProbeLabel found;
    if (!OnScreen(node, &found.m_vCentre)) continue;
    found.m_pcNode = node;
    found.m_sText = label->getString();
    out.push_back(found);
  }
  return out;
}

std::string CScreenProbe::ListText() {
  std::string out;
  char line[160];
  for (const SProbeNode& n : FrameNodes()) {
    if (!n.m_bReachable) continue;
    const engine::Vec2 at = SceneToDesign(n.m_vCentre);
    const engine::Node* tagged = n.m_pcNode;
    // A button's image carries no tag; its item does.
    if (tagged->getTag() == engine::Node::INVALID_TAG && tagged->getParent() && dynamic_cast<const engine::MenuItem*>(tagged->getParent())) {
      tagged = tagged->getParent();
    }
    std::snprintf(line, sizeof line, "  tap %s at %.0f %.0f tag %d\n", n.m_sFrame.c_str(), at.x, at.y, tagged->getTag());
    out += line;
  }
  for (const SProbeLabel& l : Labels()) {
    const engine::Vec2 at = SceneToDesign(l.m_vCentre);
    std::snprintf(line, sizeof line, "  text at %.0f %.0f: ", at.x, at.y);
    std::string text = l.m_sText;
    for (char& c : text) {
      if (c == '\n') c = ' ';
    }
    out += line + text + "\n";
  }
  return out.empty() ? "  (nothing on screen)\n" : out;
}
