// No endpoint is configured yet: the start does nothing and the network flag stays false.
#include "remote/json_reader.h"

namespace th {

Ref<JsonReader> JsonReader::_instance;
bool JsonReader::IsNetAvailable = false;

void JsonReader::StartData() {}

}  // namespace th
