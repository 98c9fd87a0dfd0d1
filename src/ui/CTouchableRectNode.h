#pragma once
// An invisible node that swallows every touch except those that begin inside one of its
// pass-through rectangles (world coordinates, edges included); those reach the nodes below.
#include <vector>

#include "engine/base/Geometry.h"
#include "ui/CTouchBlockerNode.h"

class CTouchableRectNode : public CTouchBlockerNode {
 public:
  static CTouchableRectNode* create();

  void AddRect(const engine::Rect& rect);
  const std::vector<engine::Rect>& GetRects() const { return m_asRects; }

  CTouchableRectNode() = default;

 protected:
  bool ClaimsTouchAt(const engine::Vec2& worldPoint) const override;

 private:
  std::vector<engine::Rect> m_asRects;
};
