"""SMTP servers for the e-mail tests, on 127.0.0.1 and free ports.

  starttls  STARTTLS offered, AUTH PLAIN and LOGIN required after it
  login     as starttls, AUTH LOGIN only
  implicit  TLS from the start, AUTH PLAIN and LOGIN required
  plain     neither STARTTLS nor AUTH

Prints the ports as one JSON line, then serves until its standard input
closes. Every message accepted is stored in the spool folder as
NAME-N.eml (the raw data) and NAME-N.json (envelope and parts); every MAIL
command is logged to NAME-commands.log.
"""
import argparse
import asyncio
import email
import email.header
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def describe(message):
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        entry = {
            "type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "cte": part.get("Content-Transfer-Encoding"),
            "disposition": part.get("Content-Disposition"),
            "filename": part.get_filename(),
            "content_id": part.get("Content-ID"),
            "hex": payload.hex(),
        }
        if part.get_content_maintype() == "text":
            entry["text"] = payload.decode(part.get_content_charset() or "ascii", "replace")
        parts.append(entry)

    def structure(part):
        if part.is_multipart():
            return part.get_content_type() + "(" + ",".join(structure(p) for p in part.get_payload()) + ")"
        return part.get_content_type()

    subject = message.get("Subject")
    decoded = None
    if subject is not None:
        decoded = str(email.header.make_header(email.header.decode_header(subject)))
    return {
        "headers": {k: v for k, v in message.items()},
        "headers_decoded": {k: str(email.header.make_header(email.header.decode_header(v)))
                            for k, v in message.items() if k in ("From", "To", "Cc")},
        "subject_decoded": decoded,
        "structure": structure(message),
        "parts": parts,
    }


class Handler:
    def __init__(self, name, spool):
        self.name = name
        self.spool = spool
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        with open(os.path.join(self.spool, self.name + "-commands.log"), "a") as log:
            log.write("MAIL " + address + "\n")
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.spool, "%s-%d" % (self.name, self.count))
        raw = envelope.original_content
        summary = describe(email.message_from_bytes(raw))
        summary["mail_from"] = envelope.mail_from
        summary["rcpt_tos"] = envelope.rcpt_tos
        for suffix, data in ((".eml", raw), (".json", json.dumps(summary).encode())):
            with open(base + suffix + ".tmp", "wb") as out:
                out.write(data)
            os.replace(base + suffix + ".tmp", base + suffix)
        return "250 Message accepted for delivery"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--spool", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    args = parser.parse_args()

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    servers = {
        "starttls": (dict(tls_context=context, authenticator=authenticator, auth_required=True), None),
        "login": (dict(tls_context=context, authenticator=authenticator, auth_required=True,
                       auth_exclude_mechanism=["PLAIN"]), None),
        # An implicit-TLS connection does not count as TLS for aiosmtpd.
        "implicit": (dict(authenticator=authenticator, auth_required=True, auth_require_tls=False), context),
        "plain": (dict(), None),
    }
    ports = {}
    for name, (options, implicit) in servers.items():
        handler = Handler(name, args.spool)

        def factory(handler=handler, options=options):
            return SMTP(handler, hostname="localhost", loop=loop, **options)

        server = loop.run_until_complete(loop.create_server(factory, host="127.0.0.1", port=0, ssl=implicit))
        ports[name] = server.sockets[0].getsockname()[1]
    print(json.dumps(ports), flush=True)

    def on_stdin():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.stop()

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    loop.run_forever()


if __name__ == "__main__":
    main()
