// Dice pickups. The board already reads them from the level files and the painters already report their
// contacts here; collection, runners and cool-down arrive with the pickups themselves. Until then a pickup
// is inert: a touch changes nothing.
#include "bonuses/bonus_pick.h"

namespace fc {

void BonusPick::ClearPickUp(BlockState) {}

}  // namespace fc
