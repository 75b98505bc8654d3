#include "services/database/interface.hpp"

#include "json/dump.hpp"

namespace vel::service {

namespace {
Result<std::string> dumped(Result<Json> rows) {
  if (!rows) return std::move(rows).error();
  return json::dump_compact(*rows);
}
}  // namespace

rt::Task<Result<std::string>> DatabaseServiceInterface::get_pou_text(OptId pou_id, OptText name) {
  auto rows = co_await get_pou(pou_id, std::move(name));
  co_return dumped(std::move(rows));
}

rt::Task<Result<std::string>> DatabaseServiceInterface::search_pous_text(Json filters) {
  auto rows = co_await search_pous(std::move(filters));
  co_return dumped(std::move(rows));
}

}  // namespace vel::service
