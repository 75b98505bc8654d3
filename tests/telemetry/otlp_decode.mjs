// Decodes OTLP/HTTP protobuf request bodies with the generated code of the OpenTelemetry
// JavaScript packages and prints a JSON summary on standard output.
//
//   node otlp_decode.mjs <file>...    each file named <anything>-<traces|metrics|logs>.bin, or
//                                     .bin.gz for a gzip-compressed body (inflated with node's zlib)
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';

const require = createRequire(import.meta.url);
const root = require('otlp-transformer-pb/build/src/generated/root.js');
const v1 = root.opentelemetry.proto.collector;
const decoders = {
  traces: v1.trace.v1.ExportTraceServiceRequest,
  metrics: v1.metrics.v1.ExportMetricsServiceRequest,
  logs: v1.logs.v1.ExportLogsServiceRequest,
};
const opts = { longs: String, bytes: String, enums: Number, defaults: false };
const hex = (b64) => (b64 ? Buffer.from(b64, 'base64').toString('hex') : '');

function anyValue(v) {
  if (!v) return null;
  if ('stringValue' in v) return v.stringValue;
  if ('boolValue' in v) return v.boolValue;
  if ('intValue' in v) return Number(v.intValue);
  if ('doubleValue' in v) return v.doubleValue;
  return null;
}
function attrs(list) {
  const out = {};
  for (const kv of list || []) out[kv.key] = anyValue(kv.value);
  return out;
}

const summary = { traces: [], metrics: [], logs: [] };
for (const file of process.argv.slice(2)) {
  const [, kind, gz] = file.match(/-(traces|metrics|logs)\.bin(\.gz)?$/);
  const raw = readFileSync(file);
  const msg = decoders[kind].decode(gz ? gunzipSync(raw) : raw);
  const obj = decoders[kind].toObject(msg, opts);
  if (kind === 'traces') {
    for (const rs of obj.resourceSpans || []) {
      const spans = [];
      for (const ss of rs.scopeSpans || [])
        for (const s of ss.spans || [])
          spans.push({
            scope: ss.scope?.name ?? '', name: s.name, traceId: hex(s.traceId), spanId: hex(s.spanId),
            parentSpanId: hex(s.parentSpanId), traceState: s.traceState ?? '', kind: s.kind ?? 0,
            attributes: attrs(s.attributes), events: (s.events || []).map((e) => e.name),
            status: s.status?.code ?? 0,
          });
      summary.traces.push({ resource: attrs(rs.resource?.attributes), spans });
    }
  } else if (kind === 'metrics') {
    for (const rm of obj.resourceMetrics || []) {
      const metrics = [];
      for (const sm of rm.scopeMetrics || [])
        for (const m of sm.metrics || []) {
          const data = m.sum ?? m.gauge ?? m.histogram;
          const k = m.sum ? 'sum' : m.gauge ? 'gauge' : 'histogram';
          metrics.push({
            scope: sm.scope?.name ?? '', name: m.name, kind: k,
            temporality: data.aggregationTemporality ?? 0, monotonic: !!data.isMonotonic,
            points: (data.dataPoints || []).map((p) => ({
              attributes: attrs(p.attributes),
              value: k === 'histogram' ? Number(p.count) : (p.asDouble ?? Number(p.asInt ?? 0)),
            })),
          });
        }
      summary.metrics.push({ resource: attrs(rm.resource?.attributes), metrics });
    }
  } else {
    for (const rl of obj.resourceLogs || []) {
      const records = [];
      for (const sl of rl.scopeLogs || [])
        for (const r of sl.logRecords || [])
          records.push({
            scope: sl.scope?.name ?? '', body: anyValue(r.body), severityText: r.severityText ?? '',
            severityNumber: r.severityNumber ?? 0, traceId: hex(r.traceId), spanId: hex(r.spanId),
            attributes: attrs(r.attributes),
          });
      summary.logs.push({ resource: attrs(rl.resource?.attributes), records });
    }
  }
}
process.stdout.write(JSON.stringify(summary));
