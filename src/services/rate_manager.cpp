// The rating popup's registered instance.
#include "services/rate_manager.h"

namespace th {

Ref<RateManager> RateManager::mee;

}  // namespace th
