"""A loopback SMTP submission server for the mail tests, on aiosmtpd.

Modes: starttls (STARTTLS offered and required before AUTH and MAIL), plain (no STARTTLS
offered), stall (accepts connections and never answers). Prints "port N" once listening.
Every received message is written to OUT/mail-N.eml with the envelope in OUT/mail-N.env;
every AUTH attempt appends a line to OUT/auth.log."""
import argparse
import asyncio
import os
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

args = argparse.ArgumentParser()
args.add_argument("--mode", default="starttls")
args.add_argument("--cert")
args.add_argument("--key")
args.add_argument("--out", required=True)
args.add_argument("--user", default="")
args.add_argument("--password", default="")
opts = args.parse_args()


class Store:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        Store.count += 1
        base = os.path.join(opts.out, "mail-%d" % Store.count)
        with open(base + ".env", "w") as env:
            env.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        with open(base + ".eml", "wb") as eml:
            eml.write(envelope.original_content or envelope.content)
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    login = getattr(auth_data, "login", b"") or b""
    password = getattr(auth_data, "password", b"") or b""
    if isinstance(login, bytes):
        login = login.decode()
    if isinstance(password, bytes):
        password = password.decode()
    with open(os.path.join(opts.out, "auth.log"), "a") as log:
        log.write("%s %s tls=%s\n" % (mechanism, login, session.ssl is not None))
    return AuthResult(success=(login == opts.user and password == opts.password))


async def stall(reader, writer):
    await asyncio.sleep(3600)


def main():
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    if opts.mode == "stall":
        server = loop.run_until_complete(asyncio.start_server(stall, sock=sock))
    else:
        kwargs = dict(authenticator=authenticate, auth_required=True, hostname="localhost")
        if opts.mode == "starttls":
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(opts.cert, opts.key)
            kwargs.update(tls_context=context, require_starttls=True, auth_require_tls=True)
        else:
            kwargs.update(auth_require_tls=False)
        server = loop.run_until_complete(loop.create_server(lambda: SMTP(Store(), **kwargs), sock=sock))
    print("port %d" % sock.getsockname()[1], flush=True)
    loop.run_forever()


main()
