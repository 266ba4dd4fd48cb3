// Web transfers on libcurl: one worker thread driving a multi handle, fed through a locked queue
// and woken with curl_multi_wakeup.
#pragma once

#include <memory>

#include "engine/web_transport.h"

namespace th::online {

std::unique_ptr<WebTransport> makeCurlWebTransport();

}  // namespace th::online
