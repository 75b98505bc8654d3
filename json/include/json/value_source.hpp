// The reader's source over an already parsed JSON value (the MCP tool arguments).
//
// Object members are visited in ascending byte order of their keys (the order nlohmann's default
// object keeps); errors carry no position.  The same nesting limit as for text applies to the
// levels that the reader enters.
//
// Thread safety: one source belongs to one read on one thread; the value is only read.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.hpp"
#include "json/text_source.hpp"

namespace vel::json {

// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_value(const nlohmann::json& v);

class ValueSource {
 public:
  explicit ValueSource(const nlohmann::json& root) : cur_(&root) {}

  static constexpr bool has_positions = false;

  bool failed() const { return failed_; }
  const ReadError& error() const { return error_; }

  Tok peek() const {
    switch (cur_->type()) {
      case nlohmann::json::value_t::null: return Tok::null;
      case nlohmann::json::value_t::boolean: return cur_->get_ref<const bool&>() ? Tok::true_ : Tok::false_;
      case nlohmann::json::value_t::number_integer:
      case nlohmann::json::value_t::number_unsigned:
      case nlohmann::json::value_t::number_float: return Tok::number;
      case nlohmann::json::value_t::string: return Tok::string;
      case nlohmann::json::value_t::array: return Tok::array;
      case nlohmann::json::value_t::object: return Tok::object;
      default: return Tok::other;
    }
  }

  bool take_null() { return true; }
  bool take_bool(bool& out) {
    out = cur_->get_ref<const bool&>();
    return true;
  }
  bool take_number(Number& out) {
    switch (cur_->type()) {
      case nlohmann::json::value_t::number_unsigned:
        out.kind = Number::unsigned_;
        out.u = cur_->get_ref<const nlohmann::json::number_unsigned_t&>();
        break;
      case nlohmann::json::value_t::number_integer: {
        const std::int64_t i = cur_->get_ref<const nlohmann::json::number_integer_t&>();
        if (i >= 0) {
          out.kind = Number::unsigned_;
          out.u = static_cast<std::uint64_t>(i);
        } else {
          out.kind = Number::signed_;
          out.i = i;
        }
        break;
      }
      default:
        out.kind = Number::floating;
        out.f = cur_->get_ref<const nlohmann::json::number_float_t&>();
        break;
    }
    return true;
  }
  bool take_string(std::string& out) {
    out = cur_->get_ref<const std::string&>();
    return true;
  }
  bool take_key(std::string_view& out) {
    out = cur_->get_ref<const std::string&>();
    return true;
  }

  bool begin_object() { return open(); }
  int next_member(bool& first, std::string_view& key) {
    Frame& f = frames_.back();
    const auto& obj = f.node->get_ref<const nlohmann::json::object_t&>();
    if (first) {
      first = false;
      f.it = obj.begin();
    } else {
      ++f.it;
    }
    if (f.it == obj.end()) {
      frames_.pop_back();
      return 0;
    }
    key = f.it->first;
    cur_ = &f.it->second;
    return 1;
  }

  bool begin_array() { return open(); }
  int next_element(bool& first) {
    Frame& f = frames_.back();
    const auto& arr = f.node->get_ref<const nlohmann::json::array_t&>();
    if (first) {
      first = false;
      f.index = 0;
    } else {
      ++f.index;
    }
    if (f.index >= arr.size()) {
      frames_.pop_back();
      return 0;
    }
    cur_ = &arr[f.index];
    return 1;
  }
  // "invalid length <array length>, expected fewer elements in array".
  bool fail_trailing_elements() {
    const std::size_t n = frames_.back().node->size();
    return fail("invalid length " + std::to_string(n) + ", expected fewer elements in array");
  }

  // Keys of parsed objects are always strings, so `identifier_key` changes nothing here.
  int begin_enum(std::string_view& name, bool /*identifier_key*/ = false) {
    if (cur_->is_string()) {
      name = cur_->get_ref<const std::string&>();
      return 0;
    }
    if (cur_->is_object()) {
      if (cur_->size() != 1) return fail("invalid value: map, expected map with a single key"), -1;
      if (frames_.size() >= static_cast<std::size_t>(k_max_depth)) return fail("recursion limit exceeded"), -1;
      frames_.push_back(Frame{cur_, {}, 0});
      auto it = cur_->get_ref<const nlohmann::json::object_t&>().begin();
      name = it->first;
      cur_ = &it->second;
      return 1;
    }
    return fail("invalid type: " + describe_value(*cur_) + ", expected string or map"), -1;
  }
  bool end_enum() {
    frames_.pop_back();
    return true;
  }

  bool skip_value() { return true; }

  bool fail(std::string message) {
    if (failed_) return false;
    failed_ = true;
    error_.message = std::move(message);
    return false;
  }
  bool fail_at_key(std::string message) { return fail(std::move(message)); }
  bool fail_peek(std::string message) { return fail(std::move(message)); }
  bool fail_invalid_type(std::string_view expected) {
    std::string msg = "invalid type: ";
    msg += describe_value(*cur_);
    msg += ", expected ";
    msg += expected;
    return fail(std::move(msg));
  }
  bool finish() { return true; }

  const ReadOptions& options() const { return options_; }
  // The options of the family being read (see Family in declare.hpp).
  void set_options(const ReadOptions& options) { options_ = options; }

 private:
  struct Frame {
    const nlohmann::json* node;
    nlohmann::json::object_t::const_iterator it;
    std::size_t index;
  };
  bool open() {
    if (frames_.size() >= static_cast<std::size_t>(k_max_depth)) return fail("recursion limit exceeded");
    frames_.push_back(Frame{cur_, {}, 0});
    return true;
  }

  const nlohmann::json* cur_;
  std::vector<Frame> frames_;
  bool failed_ = false;
  ReadError error_;
  ReadOptions options_;
};

}  // namespace vel::json
