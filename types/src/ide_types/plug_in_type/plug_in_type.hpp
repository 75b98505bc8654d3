// The kind of a plug-in of the engineering environment ("velmaris" is this service's own).
#pragma once

#include <cstdint>

#include "json/record.hpp"

namespace vel::types {

enum class PlugInType : std::uint8_t {
  velmaris,
  quessaril,
  plcopenv200,
  beremiz,
  fourdiac,
  thinksboard,
  mbslave,
  mbmaster,
  rteenv,
  lspd,
  maker,
  odoo,
  debugge_win,  // spelled so on the wire, without the second "r"
  debugger_linux,
  debugger_macos,
  debugger_wasm,
  file,
};

constexpr auto json_meta(vel::json::tag<PlugInType>) {
  using namespace vel::json;
  using P = PlugInType;
  return enumeration<P>(
      "PlugInType", value(P::velmaris, "velmaris"), value(P::quessaril, "quessaril"),
      value(P::plcopenv200, "plcopenv200"), value(P::beremiz, "beremiz"), value(P::fourdiac, "fourdiac"),
      value(P::thinksboard, "thinksboard"), value(P::mbslave, "mbslave"), value(P::mbmaster, "mbmaster"),
      value(P::rteenv, "rteenv"), value(P::lspd, "lspd"), value(P::maker, "maker"), value(P::odoo, "odoo"),
      value(P::debugge_win, "debugge_win"), value(P::debugger_linux, "debugger_linux"),
      value(P::debugger_macos, "debugger_macos"), value(P::debugger_wasm, "debugger_wasm"),
      value(P::file, "file"));
}

}  // namespace vel::types
