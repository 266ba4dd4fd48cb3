// MqttSession on libmosquitto.
#pragma once

#include <memory>
#include <string>

#include "platform/mqtt_session.h"

namespace th::online {

// Returns a configured but unconnected session, or null with the reason in error; error is empty
// on success.
std::unique_ptr<MqttSession> openMosquittoSession(const MqttSessionSettings& settings, MqttSessionEvents events,
                                                  std::string& error);

}  // namespace th::online
