// A minimal MCP server written with the official TypeScript SDK: the tools get_pou and
// search_pous over the same catalogue file (better-sqlite3), streamable HTTP with stateful
// sessions on 127.0.0.1.  Prints "MCP_HTTP_PORT=<port>" on standard error.
//   node ts_server.mjs <system.db>
import http from 'node:http';
import { randomUUID } from 'node:crypto';
import Database from 'better-sqlite3';
import { z } from 'zod';
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StreamableHTTPServerTransport } from '@modelcontextprotocol/sdk/server/streamableHttp.js';
import { isInitializeRequest } from '@modelcontextprotocol/sdk/types.js';

const db = new Database(process.argv[2], { readonly: true });
const byId = db.prepare('SELECT * FROM tamro_pou WHERE id = ?');
const byName = db.prepare("SELECT * FROM tamro_pou WHERE name LIKE '%' || ? || '%' LIMIT ?");
const all = db.prepare('SELECT * FROM tamro_pou LIMIT ?');

function makeServer() {
  const server = new McpServer({ name: 'ts-bench', version: '1.0.0' });
  server.registerTool('get_pou', { description: 'Get POU from the database',
    inputSchema: { pou_id: z.number().int().nullish(), name: z.string().nullish() } },
  async ({ pou_id }) => ({ content: [{ type: 'text', text: JSON.stringify(pou_id == null ? [] : byId.all(pou_id)) }] }));
  server.registerTool('search_pous', { description: 'Search POU in the database',
    inputSchema: { query: z.string().nullish(), limit: z.number().int().nullish() } },
  async ({ query, limit }) => ({ content: [{ type: 'text',
    text: JSON.stringify(query == null ? all.all(limit ?? -1) : byName.all(query, limit ?? -1)) }] }));
  return server;
}

const transports = new Map();
const httpServer = http.createServer(async (req, res) => {
  let body = '';
  for await (const chunk of req) body += chunk;
  const parsed = body ? JSON.parse(body) : undefined;
  const sid = req.headers['mcp-session-id'];
  let transport = sid ? transports.get(sid) : undefined;
  if (!transport && req.method === 'POST' && isInitializeRequest(parsed)) {
    transport = new StreamableHTTPServerTransport({ sessionIdGenerator: () => randomUUID(), enableJsonResponse: true,
      onsessioninitialized: id => transports.set(id, transport) });
    transport.onclose = () => { if (transport.sessionId) transports.delete(transport.sessionId); };
    await makeServer().connect(transport);
  }
  if (!transport) { res.writeHead(400).end(); return; }
  await transport.handleRequest(req, res, parsed);
});
httpServer.keepAliveTimeout = 60000;
httpServer.listen(0, '127.0.0.1', () => {
  process.stderr.write(`MCP_HTTP_PORT=${httpServer.address().port}\n`);
});
