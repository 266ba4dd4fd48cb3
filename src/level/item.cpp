// The pick-up's return to collectable.
#include "level/item.h"

namespace th {

Routine Item::ReScore() {
    co_await WaitSeconds{kRespawnSeconds};
    taken = false;
}

}  // namespace th
