/*
 * Turns an update status into the JSON object that the pages receive. The "kind" field names the
 * state, and the other fields exist only in the states that carry data.
 */
#include "talmora/desktop/actualizacion/update_status.hpp"

namespace talmora::desktop {
namespace {

// There is no catch-all overload, so a status alternative added without one here fails to compile
// in std::visit.
struct ToJson {
  base::JsonValue operator()(const UpdateUpToDate&) const {
    return base::JsonObject{{"kind", "upToDate"}};
  }
  base::JsonValue operator()(const UpdateAvailable& s) const {
    return base::JsonObject{{"kind", "available"}, {"version", s.version}, {"notes", s.notes}};
  }
  base::JsonValue operator()(const UpdateDownloading& s) const {
    return base::JsonObject{{"kind", "downloading"}, {"done", s.done}, {"total", s.total}};
  }
  base::JsonValue operator()(const UpdateInstalling&) const {
    return base::JsonObject{{"kind", "installing"}};
  }
  base::JsonValue operator()(const UpdateFailed& s) const {
    return base::JsonObject{{"kind", "failed"}, {"reason", s.reason}};
  }
};

}  // namespace

base::JsonValue update_status_json(const UpdateStatus& status) {
  return std::visit(ToJson{}, status);
}

}  // namespace talmora::desktop
