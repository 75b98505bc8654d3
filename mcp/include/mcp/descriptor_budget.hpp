// The process's descriptor limit and the share of it left for MCP HTTP connections.
//
// Each connection holds one descriptor; when the process runs out, `accept` fails and new clients
// wait, the service's own database, log files, broker and clients included.  So start-up raises
// the soft limit to the hard one (the soft default, often 1,024, is far below what the system
// allows a process), and the connection cap is what remains after the service's own needs and a
// reserve.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::mcp {

// Descriptors the service needs besides its MCP connections, at their most.
struct DescriptorNeeds {
  std::size_t database = 64;   // the pool's connections (one per query running at once) and their journals
  std::size_t logs = 16;       // log and trace files, the standard streams
  std::size_t broker = 272;    // the broker's 256 connections, its listener and its threads' wake-ups
  std::size_t clients = 32;    // the service's own MQTT client, telemetry export, the runtime's own
  std::size_t reserve = 64;    // room for what the above leave out (a library scan, a second export)
  std::size_t total() const { return database + logs + broker + clients + reserve; }
};

// Raises the soft RLIMIT_NOFILE to the hard limit; returns the soft limit in force afterwards
// (unchanged when raising fails).
std::uint64_t raise_descriptor_limit();
// The soft RLIMIT_NOFILE in force.
std::uint64_t descriptor_limit();

// The connection cap for a process with `limit` descriptors: `configured`, lowered to what is
// left after `needs`, and never below 16 so that the endpoint still serves a few clients.
std::size_t connection_cap(std::uint64_t limit, std::size_t configured, DescriptorNeeds needs = {});

}  // namespace vel::mcp
