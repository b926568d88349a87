#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tarvo {

class App;

struct UpdateCheckResult {
  std::string current_version = "1.0.0";
  std::string latest_version = "1.0.0";
  bool has_update = false;
  std::string download_url;
  std::string title;
  std::vector<std::string> changelog;
  bool mandatory = false;
  std::string error;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(UpdateCheckResult, current_version, latest_version, has_update, download_url,
                                   title, changelog, mandatory, error)

UpdateCheckResult CheckForUpdates(App& app);

}  // namespace tarvo
