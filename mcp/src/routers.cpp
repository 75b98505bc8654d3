/*
 * Keeps tools and prompts by name and turns them, and a tool call's result, into the JSON used in
 * replies. Both routers work alike: add stores a route with its handler behind a shared pointer,
 * find hands out a route for a call, and list gives the attributes to describe to a client. The
 * pointers from find and list lead into the router's own map, so they must not outlive it.
 */
#include "mcp/routers.hpp"

#include <iterator>

#include "base/memory_meter.hpp"
#include "json/dump.hpp"

namespace vel::mcp {

namespace {

// Counts steps from the first entry: with routes iterated as a, b, c, the name c gives 2, which is
// also its index in list().
template <class Routes>
std::optional<std::size_t> place_of(const Routes& routes, const std::string& name) {
  auto it = routes.find(name);
  if (it == routes.end()) return std::nullopt;
  return static_cast<std::size_t>(std::distance(routes.begin(), it));
}

}  // namespace

// Converts a copy, because the rvalue overload empties the texts it reads; this object keeps its
// own.
Json CallToolResult::to_json() const& { return CallToolResult(*this).to_json(); }

Json CallToolResult::to_json() && {
  Json content = Json::array();
  content.get_ref<Json::array_t&>().reserve(texts.size());
  for (auto& t : texts) {
    Json c = Json::object();
    c["type"] = "text";
    if (escaped) {
      // Checked before the escaped copy is built, since the text and its copy are both held until
      // the swap below.
      rt::meter_check();
      c["text"] = json::escaped_string(t);
      std::string().swap(t);  // its room goes before the next is made
    } else {
      c["text"] = Json(std::move(t));
    }
    content.push_back(std::move(c));
  }
  Json r = Json::object();
  r["content"] = std::move(content);
  r["isError"] = is_error;
  return r;
}

Json ToolAttr::to_json() const {
  Json t = Json::object();
  t["name"] = name;
  t["description"] = description;
  t["inputSchema"] = input_schema ? *input_schema : Json::object();
  return t;
}

void ToolRouter::add(ToolAttr attr, ToolFn fn) {
  // Copied out before attr is moved into the route. Adding a name again replaces its route, while
  // a call already holding the old handler's shared pointer can still finish.
  std::string name = attr.name;
  routes_.insert_or_assign(std::move(name),
                           ToolRoute{std::move(attr), std::make_shared<const ToolFn>(std::move(fn))});
}

const ToolRoute* ToolRouter::find(const std::string& name) const {
  auto it = routes_.find(name);
  return it == routes_.end() ? nullptr : &it->second;
}

std::optional<std::size_t> ToolRouter::position(const std::string& name) const { return place_of(routes_, name); }

std::vector<const ToolAttr*> ToolRouter::list() const {
  std::vector<const ToolAttr*> out;
  out.reserve(routes_.size());
  for (const auto& [name, r] : routes_) out.push_back(&r.attr);
  return out;
}

Json PromptAttr::to_json() const {
  Json p = Json::object();
  p["name"] = name;
  // Left out when unset, rather than sent as null.
  if (description) p["description"] = *description;
  Json args = Json::array();
  for (const auto& a : arguments) {
    Json j = Json::object();
    j["name"] = a.name;
    if (a.description) j["description"] = *a.description;
    j["required"] = a.required;
    args.push_back(std::move(j));
  }
  p["arguments"] = std::move(args);
  return p;
}

void PromptRouter::add(PromptAttr attr, PromptFn fn) {
  std::string name = attr.name;
  routes_.insert_or_assign(std::move(name),
                           PromptRoute{std::move(attr), std::make_shared<const PromptFn>(std::move(fn))});
}

const PromptRoute* PromptRouter::find(const std::string& name) const {
  auto it = routes_.find(name);
  return it == routes_.end() ? nullptr : &it->second;
}

std::optional<std::size_t> PromptRouter::position(const std::string& name) const { return place_of(routes_, name); }

std::vector<const PromptAttr*> PromptRouter::list() const {
  std::vector<const PromptAttr*> out;
  for (const auto& [n, r] : routes_) out.push_back(&r.attr);
  return out;
}

std::vector<std::string> PromptRouter::names() const {
  std::vector<std::string> out;
  for (const auto& [n, r] : routes_) out.push_back(n);
  return out;
}

}  // namespace vel::mcp
