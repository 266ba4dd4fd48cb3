// libcurl's process-wide set-up, done once before any worker thread makes a handle.
#pragma once

namespace th {

void ensureCurlGlobalInit();

}  // namespace th
