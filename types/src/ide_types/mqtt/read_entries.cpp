// velmaris-read entries of the MQTT message and MCP/skill records, one line per type.
#include "ide_types/mcp_tool_type/mcp_tool_type.hpp"
#include "ide_types/mqtt/mq_mcp_server.hpp"
#include "ide_types/mqtt/mq_plug_in_info.hpp"
#include "ide_types/tracer/otel_carrier.hpp"
#include "types/read_entry.hpp"

namespace vel::types {

std::span<const ReadEntry> mqtt_read_entries() {
  static constexpr ReadEntry entries[] = {
      read_entry<LocalMCPServerDescription>("LocalMCPServerDescription"),
      read_entry<McpEnv>("McpEnv"),
      read_entry<McpToolType>("McpToolType"),
      read_entry<MqMcpServerEnum>("MqMcpServerEnum"),
      read_entry<MqMcpServers>("MqMcpServers"),
      read_entry<MqPlugInInfo>("MqPlugInInfo"),
      read_entry<OtelCarrier>("OtelCarrier"),
      read_entry<RemoteMCPServerDescription>("RemoteMCPServerDescription"),
  };
  return entries;
}

}  // namespace vel::types
