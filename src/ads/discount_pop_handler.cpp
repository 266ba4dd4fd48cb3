// The discount pop-up's registered instance.
#include "ads/discount_pop_handler.h"

namespace th {

Ref<DiscountPopHandler> DiscountPopHandler::_instance;

}  // namespace th
