// The MCP server side of the kit: a handler supplies the server information and its tool and
// prompt routers; `handle_message` answers one JSON-RPC message with them.  No transport here:
// the stdio and HTTP transports read messages, call `handle_message` and write the answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/runtime.hpp"
#include "mcp/json_rpc.hpp"
#include "mcp/routers.hpp"

namespace vel::mcp {

// The protocol revision that this kit speaks and announces.
inline constexpr const char* kProtocolVersion = "2025-11-25";

// Revisions whose "MCP-Protocol-Version" header a transport accepts.
bool is_known_protocol_version(std::string_view v);

// Thread safety: a handler is immutable after construction; every session of a server shares one.
class ServerHandler {
 public:
  virtual ~ServerHandler() = default;
  // The `initialize` result: protocolVersion, capabilities, serverInfo, instructions.
  virtual Json get_info() const = 0;
  virtual const ToolRouter& tool_router() const = 0;
  virtual const PromptRouter& prompt_router() const = 0;
};

// What the kit keeps of one peer between messages, bounded whatever the client sent: of its
// "clientInfo" the texts `name`, `version` and `title`, each cut to `kMaxPeerText` bytes (at a
// character's start; a member that is not a text is kept empty), and its "protocolVersion" when it
// is a revision the kit knows or a text of at most `kMaxPeerVersion` bytes (else empty).  A
// session lives for half an hour and a server keeps a thousand: what one client sent must not be
// held that long at any size.
// Thread safety: owned by one session; the HTTP session table serialises access to it.
inline constexpr std::size_t kMaxPeerText = 256;
inline constexpr std::size_t kMaxPeerVersion = 32;
struct PeerState {
  bool initialize_answered = false;  // an `initialize` request was answered
  bool initialized = false;          // the client sent "notifications/initialized"
  struct ClientInfo {
    std::string name, version, title;
  } client_info;
  std::string client_protocol_version;
};

// Answers one request; only `initialize` reads or changes `peer`.  `initialize`, "ping",
// "tools/list", "tools/call", "prompts/list" and "prompts/get" are served; every other method
// gets -32601.
rt::Task<RpcOutcome> handle_request(const ServerHandler& h, PeerState& peer, const std::string& method,
                                    const Json& params);

// Takes note of a notification ("notifications/initialized"); all others are ignored.
void handle_notification(PeerState& peer, const std::string& method);

// Answers one message: the response for a request, nothing for a notification or a response.
rt::Task<std::optional<Json>> handle_message(const ServerHandler& h, PeerState& peer, const Message& m);

}  // namespace vel::mcp
