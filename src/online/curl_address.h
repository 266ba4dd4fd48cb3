// Addresses read with libcurl's own URL parser: the rule for what may be contacted, checked again
// right before a transfer with the parser that transfer will use.
#pragma once

#include <string>

namespace th::online {

void curlGlobalInitOnce();
// webAddressRefusal's rule (https anywhere, plain http to loopback only), read by libcurl.
std::string curlAddressRefusal(const std::string& url);
bool curlSameOrigin(const std::string& a, const std::string& b);
std::string curlClickHouseInsertUrl(const std::string& url, const std::string& table);

}  // namespace th::online
