#pragma once
// What a player sees on the running scene, for scripted sessions: the nodes drawn with a named
// sprite frame, whether a touch at their centre would reach them, and the labels' texts.
//
// "Visible" means drawn this frame: the node and every ancestor visible, some opacity left, and
// its box at least partly on the screen. Positions a script gives or reads are design
// coordinates (the 640 x 960 design area, origin bottom left), whatever the screen's size.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

struct SProbeNode {
  engine::Node* m_pcNode = nullptr;
  std::string m_sFrame;
  engine::Vec2 m_vCentre;  // scene coordinates
  bool m_bReachable = false;
};

struct SProbeLabel {
  engine::Node* m_pcNode = nullptr;
  std::string m_sText;
  engine::Vec2 m_vCentre;
};

class CScreenProbe {
 public:
  // Every visible node drawn with a sprite frame, in drawing order; with `frame` not empty, only
  // those drawn with that frame.
  static std::vector<SProbeNode> FrameNodes(const std::string& frame = std::string());
  static std::vector<SProbeLabel> Labels();
  // Whether a touch beginning at this scene point would reach the node.
  static bool TouchReaches(engine::Node* node, const engine::Vec2& point);

  static engine::Vec2 DesignToScene(const engine::Vec2& design);
  static engine::Vec2 SceneToDesign(const engine::Vec2& scene);

  // The `list` text: one line a reachable framed node (frame, centre in design coordinates, tag),
  // then one line a visible label.
  static std::string ListText();
};
