#pragma once
// The interactive and effect nodes in one include: menus and their items, scrolling lists and
// particle effects.
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ParticleBatchNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/TableView.h"
#include "engine/scene/TableViewCell.h"
