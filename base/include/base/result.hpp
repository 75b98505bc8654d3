// Result<T> and the general error value.
//
// `Error` is the error that start-up and the database operations return: a display text plus the
// chain of its causes, outermost first.  Any other error type converts into it unchanged (its
// display text becomes the text, no cause is added); `context()` wraps an error in a new outer text.
#pragma once

#include <cassert>
#include <concepts>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vel {

class Error;

// Types that carry their own display text through `display()`.
template <class E>
concept Displayable = requires(const E& e) {
  { e.display() } -> std::convertible_to<std::string>;
};

class Error {
 public:
  Error() = default;
  explicit Error(std::string text) : text_(std::move(text)) {}
  Error(std::string text, std::vector<std::string> causes)
      : text_(std::move(text)), causes_(std::move(causes)) {}
  // Any displayable error converts into the general error value with its display text.
  template <Displayable E>
    requires(!std::same_as<std::remove_cvref_t<E>, Error>)
  Error(const E& e) : text_(e.display()) {}  // NOLINT(google-explicit-constructor)
  static Error from_exception(const std::exception& e) { return Error(e.what()); }

  // The display text: the outermost message alone.
  const std::string& text() const { return text_; }
  std::string display() const { return text_; }
  // The causes, from the one nearest to the text down to the root cause.
  const std::vector<std::string>& causes() const { return causes_; }

  // A new error whose text is `ctx` and whose causes are this error's text and causes.
  Error context(std::string ctx) const& {
    std::vector<std::string> c;
    c.reserve(causes_.size() + 1);
    c.push_back(text_);
    c.insert(c.end(), causes_.begin(), causes_.end());
    return Error(std::move(ctx), std::move(c));
  }
  Error context(std::string ctx) && {
    causes_.insert(causes_.begin(), std::move(text_));
    text_ = std::move(ctx);
    return std::move(*this);
  }

  // The report printed after "Error: " when start-up fails: the text, then the causes.
  //   text
  //
  //   Caused by:
  //       cause            (one cause)
  //       0: cause         (several causes, numbered)
  std::string report() const;

  // The text followed by ": cause" for every cause, on one line (for log events).
  std::string chain() const;

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string text_;
  std::vector<std::string> causes_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  Result(const T& v) : v_(std::in_place_index<0>, v) {}        // NOLINT
  Result(T&& v) : v_(std::in_place_index<0>, std::move(v)) {}  // NOLINT
  template <class U>
    requires(std::constructible_from<T, U &&> && !std::same_as<std::remove_cvref_t<U>, Error> &&
             !std::same_as<std::remove_cvref_t<U>, T> && !std::same_as<std::remove_cvref_t<U>, Result>)
  Result(U&& v) : v_(std::in_place_index<0>, std::forward<U>(v)) {}  // NOLINT
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}      // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& { assert(!ok()); return std::get<1>(v_); }
  Error&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

  // Wraps an error in a context text; a value passes through.
  Result context(std::string ctx) && {
    if (ok()) return std::move(*this);
    return std::move(*this).error().context(std::move(ctx));
  }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  using value_type = void;
  Result() = default;
  Result(Error e) : err_(std::move(e)), failed_(true) {}  // NOLINT
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  void value() const { assert(ok()); }
  const Error& error() const& { assert(failed_); return err_; }
  Error&& error() && { assert(failed_); return std::move(err_); }
  Result context(std::string ctx) && {
    if (ok()) return {};
    return std::move(err_).context(std::move(ctx));
  }

 private:
  Error err_;
  bool failed_ = false;
};

using Status = Result<void>;

inline Status ok() { return {}; }

}  // namespace vel
