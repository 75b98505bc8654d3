#include "base/result.hpp"

namespace vel {

std::string Error::report() const {
  std::string out = text_;
  if (causes_.empty()) return out;
  out += "\n\nCaused by:";
  if (causes_.size() == 1) {
    out += "\n    ";
    out += causes_.front();
    return out;
  }
  for (std::size_t i = 0; i < causes_.size(); ++i) {
    out += "\n    ";
    out += std::to_string(i);
    out += ": ";
    out += causes_[i];
  }
  return out;
}

std::string Error::chain() const {
  std::string out = text_;
  for (const auto& c : causes_) {
    out += ": ";
    out += c;
  }
  return out;
}

}  // namespace vel
