#!/usr/bin/env python3
"""A web server on 127.0.0.1 for the forecast and version-check tests.

Serves the files below --root, and a few misbehaving paths:
  /slow/...            answers after --slow seconds
  /endless/...         a 200 answer whose body never ends
  /redirect-to/<path>  a 302 to /<path>
  /status/<code>/...   an empty answer with that status
  /markup-reason/...   a 404 whose reason phrase is markup (a picture of
                       /dev/zero and a link to a local file)
With --cert and --key it speaks TLS. Prints the port it listens on, then
serves until its standard input closes.
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time


MARKUP_REASON = '<img src="/dev/zero"><a href="file:///etc/passwd">passwd</a>'


def make_handler(root, slow):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.0'

        def log_message(self, *args):
            pass

        def answer(self, body_wanted):
            path = self.path.split('?', 1)[0]
            if path.startswith('/slow/'):
                time.sleep(slow)
                return self.send_body(200, b'late\n', body_wanted)
            if path.startswith('/endless/'):
                self.send_response(200)
                self.send_header('Content-Type', 'text/html')
                self.end_headers()
                if not body_wanted:
                    return
                chunk = b'<p>' + b'x' * 65536 + b'</p>\n'
                try:
                    while True:
                        self.wfile.write(chunk)
                except OSError:
                    return
            if path.startswith('/redirect-to/'):
                self.send_response(302)
                self.send_header('Location', '/' + path[len('/redirect-to/'):])
                self.send_header('Content-Length', '0')
                self.end_headers()
                return
            if path.startswith('/markup-reason/'):
                self.send_response(404, MARKUP_REASON)
                self.send_header('Content-Length', '0')
                self.end_headers()
                return
            if path.startswith('/status/'):
                code = int(path.split('/')[2])
                return self.send_body(code, b'', body_wanted)
            local = os.path.normpath(os.path.join(root, path.lstrip('/')))
            if os.path.isdir(local):
                local = os.path.join(local, 'index.html')
            if not local.startswith(root) or not os.path.isfile(local):
                return self.send_body(404, b'not found\n', body_wanted)
            with open(local, 'rb') as f:
                data = f.read()
            self.send_body(200, data, body_wanted)

        def send_body(self, code, data, body_wanted):
            self.send_response(code)
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            if body_wanted:
                self.wfile.write(data)

        def do_GET(self):
            self.answer(True)

        def do_HEAD(self):
            self.answer(False)

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--slow', type=float, default=5)
    parser.add_argument('--cert')
    parser.add_argument('--key')
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), make_handler(os.path.abspath(args.root), args.slow))
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    # Handlers may be stuck in a slow or endless answer; nothing to tidy up.
    os._exit(0)


if __name__ == '__main__':
    main()
