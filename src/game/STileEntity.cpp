#include "game/STileEntity.h"

#include "engine/scene/Node.h"
#include "ui/LayoutGlobals.h"

void STileEntity::UpdatePositionY() {
  if (!m_pcNode || m_fTravel == 0.0f) return;
  // Always derived from the stored times, so rate changes and rewinds never drift.
  m_pcNode->setPositionY(m_fRemaining / m_fTravel * BOARD_HEIGHT);
}
