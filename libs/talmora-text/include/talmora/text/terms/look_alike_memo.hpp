#pragma once
// The look-alike names already found for written terms, kept by the read-only term index
// across reviews (a physician names the same medicines day after day). Safe to use from
// several threads at once; a copy starts empty.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talmora::text {

enum class LookAlikeList { kDrugs, kExams };

class LookAlikeMemo {
 public:
  LookAlikeMemo();
  LookAlikeMemo(const LookAlikeMemo&);
  LookAlikeMemo(LookAlikeMemo&&) noexcept;
  LookAlikeMemo& operator=(const LookAlikeMemo&);
  LookAlikeMemo& operator=(LookAlikeMemo&&) noexcept;
  ~LookAlikeMemo();

  // The names remembered for the written term in that list; `find` works them out the
  // first time (outside the lock).
  std::vector<std::string> get(LookAlikeList list, const std::string& written,
                               const std::function<std::vector<std::string>()>& find) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace talmora::text
