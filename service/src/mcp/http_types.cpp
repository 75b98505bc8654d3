#include "mcp/http_types.hpp"

#include "base/text.hpp"

namespace vel::mcp {

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (text::ascii_iequals(k, name)) return std::string_view(v);
  return std::nullopt;
}

std::vector<std::string_view> HttpRequest::header_values(std::string_view name) const {
  std::vector<std::string_view> out;
  for (const auto& [k, v] : headers)
    if (text::ascii_iequals(k, name)) out.emplace_back(v);
  return out;
}

std::optional<std::string_view> HttpReply::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (text::ascii_iequals(k, name)) return std::string_view(v);
  return std::nullopt;
}

}  // namespace vel::mcp
