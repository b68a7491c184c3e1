#!/usr/bin/python3
"""Loopback SMTP server of the e-mail tests.

Listens on a free 127.0.0.1 port and prints "PORTA <n>" when ready. Modes: "implicito" (TLS from
the first byte), "starttls" (plain, STARTTLS offered and required before AUTH) and "simples" (plain,
no STARTTLS, AUTH offered anyway, to see that the client refuses it). Every login attempt and every
message received is written as one JSON line to the --saida file. Ends when its stdin closes.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


def principal():
    p = argparse.ArgumentParser()
    p.add_argument("--modo", required=True, choices=["implicito", "starttls", "simples"])
    p.add_argument("--cert")
    p.add_argument("--chave")
    p.add_argument("--usuario", required=True)
    p.add_argument("--senha", required=True)
    p.add_argument("--saida", required=True)
    p.add_argument("--recusar", default="")
    a = p.parse_args()

    def registrar(evento):
        with open(a.saida, "a", encoding="utf-8") as f:
            f.write(json.dumps(evento) + "\n")

    contexto = None
    if a.modo != "simples":
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(a.cert, a.chave)

    def em_tls(servidor, sessao):
        t = servidor.transport
        return sessao.ssl is not None or (t is not None and t.get_extra_info("ssl_object") is not None)

    def autenticar(servidor, sessao, envelope, mecanismo, dados):
        usuario = dados.login.decode("utf-8", "replace")
        ok = usuario == a.usuario and dados.password.decode("utf-8", "replace") == a.senha
        registrar({"evento": "auth", "mecanismo": mecanismo, "usuario": usuario, "ok": ok,
                   "tls": em_tls(servidor, sessao)})
        return AuthResult(success=ok, handled=False)

    class Tratador:
        async def handle_RCPT(self, servidor, sessao, envelope, endereco, opcoes):
            if a.recusar and endereco == a.recusar:
                return "550 5.1.1 Destinatario recusado"
            envelope.rcpt_tos.append(endereco)
            return "250 OK"

        async def handle_DATA(self, servidor, sessao, envelope):
            bruto = envelope.original_content or envelope.content
            msg = email.message_from_bytes(bruto, policy=email.policy.default)
            de = msg["From"].addresses[0] if msg["From"] is not None else None
            partes = []
            for parte in msg.iter_parts():
                conteudo = parte.get_payload(decode=True) or b""
                partes.append({
                    "tipo": parte.get_content_type(),
                    "charset": parte.get_content_charset(),
                    "arquivo": parte.get_filename(),
                    "disposicao": parte.get_content_disposition(),
                    "conteudo": base64.b64encode(conteudo).decode("ascii"),
                })
            registrar({
                "evento": "mensagem",
                "de": envelope.mail_from,
                "para": list(envelope.rcpt_tos),
                "tls": em_tls(servidor, sessao),
                "de_nome": de.display_name if de else None,
                "de_endereco": de.addr_spec if de else None,
                "responder_para": str(msg["Reply-To"]) if msg["Reply-To"] is not None else None,
                "assunto": str(msg["Subject"]) if msg["Subject"] is not None else None,
                "cabecalhos": [k for k in msg.keys()],
                "tipo": msg.get_content_type(),
                "partes": partes,
                "bruto": base64.b64encode(bruto).decode("ascii"),
            })
            return "250 OK"

    def fabrica():
        return SMTP(Tratador(), hostname="teste.local", decode_data=False,
                    tls_context=contexto if a.modo == "starttls" else None,
                    require_starttls=a.modo == "starttls",
                    authenticator=autenticar, auth_required=True,
                    auth_require_tls=a.modo == "starttls")

    laco = asyncio.new_event_loop()
    asyncio.set_event_loop(laco)
    servidor = laco.run_until_complete(laco.create_server(
        fabrica, host="127.0.0.1", port=0, ssl=contexto if a.modo == "implicito" else None))
    porta = servidor.sockets[0].getsockname()[1]
    print("PORTA %d" % porta, flush=True)

    def stdin_pronto():
        if not sys.stdin.buffer.read1(4096):
            laco.stop()

    laco.add_reader(sys.stdin.fileno(), stdin_pronto)
    try:
        laco.run_forever()
    finally:
        servidor.close()


if __name__ == "__main__":
    principal()
