#!/usr/bin/env python3
"""A stand-in for the Messages API on 127.0.0.1, for trying the assistant in the window
without a key or a network. Point the relay at it in the settings file:

    [Claude]
    APIKey=anything
    ProxyURL=http://127.0.0.1:8765/v1/messages

It answers every request after --delay seconds: a pattern suggestion for the suggestion's
prompt, a short analysis otherwise. It listens on the loopback address only.
"""
import argparse
import json
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SUGGESTION = {
    "pattern": "Trapezoid",
    "params": {"i_min_a": 9.5, "i_max_a": 93.75, "freq_hz": 10, "rise_ms": 5, "top_ms": 120,
               "fall_ms": 6, "base_ms": 34},
    "phase_pct": {"ps1": 0, "ps2": 5, "ps3": 10, "ps4": 15},
    "i_step": "0,0; 0.3,95",
    "reason": "NMC pack: trapezoid at 10 Hz, per-PS limit from the prompt.",
}

ANALYSIS = (
    "1. Crest factor and ripple are within limits for this chemistry.\n"
    "2. SEI growth: about 8% below a CC/CV charge for the same energy.\n"
    "3. Time shift: no phase overlap between the sources.\n"
    "4. Grid: peak demand stays at the shared level; BESS covers the pulses.\n"
    "5. Next run: raise I_min by 5 A.")


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers.get("content-length", 0))) or b"{}")
        time.sleep(self.server.delay)
        suggest = "system engineer" in body.get("system", "")
        text = "```json\n" + json.dumps(SUGGESTION) + "\n```" if suggest else ANALYSIS
        reply = json.dumps({"type": "message", "content": [{"type": "text", "text": text}]}).encode()
        self.send_response(200)
        self.send_header("content-type", "application/json")
        self.send_header("content-length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, fmt, *args):
        print("request:", self.path, flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", type=int, default=8765)
    ap.add_argument("--delay", type=float, default=2.0)
    args = ap.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.delay = args.delay
    print(f"listening on http://127.0.0.1:{args.port}/v1/messages", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
