// The socket side of the MCP streamable-HTTP transport: accepts connections on a bound listener
// and runs one request cycle per connection (wait for a request, head, the go-ahead or early
// refusal of `Expect: 100-continue`, body, route, write, keep-alive), each stage with its
// deadline from `HttpSettings`; the bytes are read by a `RequestReader`, and a request it
// refuses is answered and its connection closed.  The connections are kept in a
// `ConnectionTable`: at its cap, and when `accept` runs out of descriptors, the connection that
// has kept the server waiting longest is shed to make room; a newcomer that finds none to shed
// is answered 503.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <memory>

#include "base/result.hpp"
#include "base/runtime.hpp"
#include "mcp/http_router.hpp"

namespace vel::mcp {

// Serves `router` on `acceptor` (already bound and listening).  Returns only when accepting
// fails, with the error; connections already open keep being served by their own tasks.
rt::Task<Status> serve_http(boost::asio::ip::tcp::acceptor& acceptor, std::shared_ptr<HttpRouter> router);

}  // namespace vel::mcp
