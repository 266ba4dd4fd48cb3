// What the game may contact over HTTP, decided without libcurl, so a frame can refuse an address
// at once without loading the online module. The module checks every transfer again with libcurl's
// own parser right before it starts (online/curl_address.h): an address is fetched only when both
// readings allow it.
#pragma once

#include <string>

namespace th {

// Whether the address may be fetched or posted to: https anywhere, plain http only to a loopback
// host (the dev server). Returns the reason when not. Every client of the game that speaks HTTP
// (web requests, the push API, the analytics upload) goes by this one rule.
std::string webAddressRefusal(const std::string& url);
// localhost, ::1, or 127.0.0.0/8 written as four decimal parts (not a name such as 127.example.net).
bool isLoopbackHost(const std::string& host);

}  // namespace th
