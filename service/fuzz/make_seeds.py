#!/usr/bin/python3
"""Writes the seeds of the session machine's fuzz target (session_machine_fuzz.cpp tells their form)
into seeds/ beside this script: short conversations of up to four clients, each packet in the
MQTT 3.1.1 wire form.  Run it again after changing a scenario; the seeds are kept in the tree."""

import pathlib
import struct


def remaining_length(n):
    out = bytearray()
    while True:
        b, n = n % 128, n // 128
        out.append(b | (0x80 if n else 0))
        if not n:
            return bytes(out)


def text(s):
    b = s.encode() if isinstance(s, str) else s
    return struct.pack(">H", len(b)) + b


def packet(first, body=b""):
    return bytes([first]) + remaining_length(len(body)) + body


def connect(client_id, clean=True, keep_alive=0, will=None, level=4, name="MQTT"):
    flags = 0x02 if clean else 0
    tail = b""
    if will:
        topic, payload, qos, retain = will
        flags |= 0x04 | (qos << 3) | (0x20 if retain else 0)
        tail = text(topic) + text(payload)
    body = text(name) + bytes([level, flags]) + struct.pack(">H", keep_alive) + text(client_id) + tail
    return packet(0x10, body)


def connect5(client_id, properties=b"\x11\x00\x00\x01\x2c"):
    """An MQTT 5 CONNECT: level 5, its properties (a session expiry by default) after the keep-alive."""
    body = text("MQTT") + bytes([5, 0x02]) + struct.pack(">H", 60) + bytes([len(properties)]) + properties
    return packet(0x10, body + text(client_id))


def publish(topic, payload, qos=0, packet_id=1, retain=False, dup=False):
    first = 0x30 | (0x08 if dup else 0) | (qos << 1) | (0x01 if retain else 0)
    body = text(topic) + (struct.pack(">H", packet_id) if qos else b"") + payload.encode()
    return packet(first, body)


def subscribe(packet_id, *filters):
    return packet(0x82, struct.pack(">H", packet_id) + b"".join(text(f) + bytes([q]) for f, q in filters))


def unsubscribe(packet_id, *filters):
    return packet(0xA2, struct.pack(">H", packet_id) + b"".join(text(f) for f in filters))


def ack(first, packet_id):
    return packet(first, struct.pack(">H", packet_id))


def puback(i): return ack(0x40, i)
def pubrec(i): return ack(0x50, i)
def pubrel(i): return ack(0x62, i)
def pubcomp(i): return ack(0x70, i)


PINGREQ = packet(0xC0)
DISCONNECT = packet(0xE0)


class Script:
    """The steps of one input: reads of whole packets, writes and connections shut down."""

    def __init__(self, dynamic_filters=False, stop_open=False):
        self.data = bytearray([(1 if dynamic_filters else 0) | (2 if stop_open else 0)])

    def read(self, conn, *packets):
        wire = b"".join(packets)
        for i in range(0, len(wire), 255):
            chunk = wire[i:i + 255]
            self.data += bytes([conn, len(chunk)]) + chunk
        return self

    def write(self, *conns):
        for c in conns:
            self.data.append(0x80 | c)
        return self

    def shut_down(self, conn):
        """Shuts the connection down; it ends at its next step (a read there goes on with a new one)."""
        self.data.append(0xC0 | conn)
        return self

    def lose(self, conn):
        """Shuts the connection down and ends it at once (a write on a connection shut down ends it)."""
        self.data += bytes([0xC0 | conn, 0x80 | conn])
        return self


def scenarios():
    yield "qos0_fanout", (Script()
        .read(0, connect("sub"), subscribe(1, ("a/#", 2), ("+/b", 0)))
        .read(1, connect("pub"), publish("a/b", "hello"), PINGREQ)
        .write(0, 1)
        .read(1, DISCONNECT)
        .read(0, unsubscribe(2, "a/#", "zz"), PINGREQ)
        .write(0))
    yield "qos1_flow", (Script()
        .read(0, connect("sub"), subscribe(1, ("q", 1)))
        .read(1, connect("pub"), publish("q", "one", qos=1, packet_id=5), publish("q", "two", qos=1, packet_id=6))
        .write(0, 1)
        .read(0, puback(1), puback(2), puback(9))
        .write(0))
    yield "qos2_flow", (Script()
        .read(0, connect("sub"), subscribe(1, ("q", 2)))
        .read(1, connect("pub"), publish("q", "once", qos=2, packet_id=7),
              publish("q", "once", qos=2, packet_id=7, dup=True), pubrel(7))
        .write(0, 1)
        .read(0, pubcomp(1), pubrec(1), puback(1), pubcomp(1), pubrel(3))
        .write(0))
    yield "stored_qos2_release", (Script()
        .read(0, connect("s", clean=False), subscribe(1, ("q", 2)))
        .read(1, connect("p"), publish("q", "x", qos=2, packet_id=4), pubrel(4))
        .write(0)
        .read(0, pubrec(1))
        .lose(0)
        .read(0, connect("s", clean=False))
        .write(0)
        .read(0, pubcomp(1)))
    yield "retained", (Script()
        .read(0, connect("keeper"), subscribe(1, ("r/#", 0)))
        .read(1, connect("pub"), publish("r/a", "A", qos=1, packet_id=1, retain=True),
              publish("r/b", "B", retain=True), publish("r/b", "", retain=True),
              publish("r/c", "C" * 200, retain=True), publish("r/a", "A" * 100, retain=True))
        .read(2, connect("late"), subscribe(2, ("r/+", 2)))
        .write(0, 1, 2)
        .read(2, puback(1)))
    yield "stored_session", (Script()
        .read(0, connect("s", clean=False), subscribe(1, ("q", 1)))
        .read(1, connect("p"), publish("q", "a", qos=1, packet_id=1))
        .write(0)
        .shut_down(0)
        .read(1, publish("q", "b", qos=1, packet_id=2), publish("q", "lost", qos=0))
        .read(0, connect("s", clean=False))
        .write(0)
        .read(0, puback(1), puback(2), DISCONNECT)
        .read(0, connect("s", clean=True)))
    yield "takeover_and_wills", (Script()
        .read(0, connect("w"), subscribe(1, ("will/#", 1)))
        .read(1, connect("dup", will=("will/dup", "gone", 1, False)))
        .read(2, connect("dup"))
        .read(3, connect("lost", will=("will/lost", "y", 0, True)))
        .shut_down(3)
        .read(3, connect("polite", will=("will/polite", "x", 0, False)), DISCONNECT)
        .write(0))
    yield "inflight_and_queue_limits", (Script()
        .read(0, connect("slow", clean=False), subscribe(1, ("f", 1)))
        .read(1, connect("fast"), *[publish("f", "m%d" % i, qos=1, packet_id=i + 1) for i in range(10)])
        .write(0)
        .read(0, puback(1), puback(2), puback(3))
        .write(0)
        .shut_down(0)
        .read(1, *[publish("f", "x" * 40, qos=1, packet_id=20 + i) for i in range(4)])
        .read(0, connect("slow", clean=False)))
    yield "refusals", (Script(dynamic_filters=True)
        .read(0, PINGREQ)
        .read(1, connect("old", level=3))
        .read(2, connect("", clean=False))
        .read(3, connect("x", name="MQTX"))
        .read(3, connect("v31", name="MQIsdp", level=3))
        .read(2, connect5("v5"))
        .read(1, connect5("v5", properties=b""))
        .read(0, connect(""), publish("nobody/listens", "x"), connect("again")))
    yield "backpressure", (Script()
        .read(0, connect("reader"), subscribe(1, ("big", 0), ("big", 1)))
        .read(1, connect("writer"), *[publish("big", "p" * 100, qos=i % 2, packet_id=i + 1) for i in range(6)])
        .read(0, PINGREQ, PINGREQ)
        .write(0)
        .read(0, puback(1), puback(2), puback(3))
        .write(0))
    yield "stored_eviction", (Script()
        .read(0, connect("a", clean=False), subscribe(1, ("e/+", 2))).shut_down(0)
        .read(0, connect("b", clean=False), subscribe(1, ("e/#", 1))).shut_down(0)
        .read(0, connect("c", clean=False), subscribe(1, ("#", 0))).shut_down(0)
        .read(1, connect("p", will=("e/w", "w", 2, True)), publish("e/x", "1", qos=2, packet_id=3))
        .lose(1)
        .read(0, connect("b", clean=False))
        .write(0))
    yield "stop_with_open_connections", (Script(stop_open=True)
        .read(0, connect("open", clean=False, will=("o/w", "w", 1, False)), subscribe(1, ("o/#", 1)))
        .read(1, connect("pub"), publish("o/x", "1", qos=1, packet_id=1))
        .read(2, connect("open", clean=False))
        .write(0, 1))


def main():
    folder = pathlib.Path(__file__).resolve().parent / "seeds"
    folder.mkdir(exist_ok=True)
    for name, script in scenarios():
        (folder / (name + ".bin")).write_bytes(bytes(script.data))


if __name__ == "__main__":
    main()
