/*
 * Claims a touch unless its world point lies in one of the added rectangles; with none added,
 * every touch is claimed.
 */
#include "ui/CTouchableRectNode.h"

CTouchableRectNode* CTouchableRectNode::create() { return engine::createObject<CTouchableRectNode>(); }

void CTouchableRectNode::AddRect(const engine::Rect& rect) { m_asRects.push_back(rect); }

bool CTouchableRectNode::ClaimsTouchAt(const engine::Vec2& worldPoint) const {
  for (const engine::Rect& rect : m_asRects) {
    if (rect.containsPoint(worldPoint)) return false;
  }
  return true;
}
