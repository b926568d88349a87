#pragma once
// The text of a payload the back end writes (outbox rows, cloud bodies).
// A bridge answer is written as the bridge dumps it, by EscritorJson.
#include <nlohmann/json.hpp>

#include <string>

namespace tarvo::puente {

// Numbers in their shortest form that reads back to the same value (20, not
// 20.0; 0.30000000000000004 stays exact); invalid UTF-8 in a text becomes
// U+FFFD instead of failing. Never throws.
std::string escribirJson(const nlohmann::json& j);
std::string escribirJson(const nlohmann::ordered_json& j);

}  // namespace tarvo::puente
