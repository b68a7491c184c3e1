// The POS printers' tag markup, through the dialect of the model the first byte chooses, into the
// bytes the printer would get (nothing is sent). With the second byte odd the rest is a free text
// instead (a name, a description), put through TextoLivre as every receipt puts its texts: it must
// then print as text, with no printer command beyond those a one-letter text without tags gives
// (an empty text gives none).
#include "Apoio.h"

#include <VOZaPosPrinter.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kModelos = int(TVOZaPosPrinterModelo::ppEscGPrinter) + 1;

QByteArray Impresso(TVOZaPosPrinterModelo modelo, const QByteArray& marcacao)
{
    QByteArray saida;
    TVOZaPosPrinter p;
    p.SetModelo(modelo);
    p.SetPorta(QStringLiteral("FILE:") + fuzz::GravarArquivo({}, QStringLiteral("impressora")));
    p.OnEnviarStringDevice = [&](const QByteArray& s, bool& tratado) {
        saida += s;
        tratado = true;
    };
    p.Ativar();
    p.Imprimir(marcacao);
    return saida;
}

// The bytes that start a printer command in the ESC/POS families.
qsizetype Comandos(const QByteArray& b)
{
    return b.count('\x1B') + b.count('\x1D') + b.count('\x1C') + b.count('\x10');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    if (tamanho < 2)
        return 0;
    const auto modelo = TVOZaPosPrinterModelo(dados[0] % kModelos);
    const QByteArray resto = fuzz::Bytes(dados + 2, tamanho - 2);
    if (dados[1] % 2 == 0) {
        fuzz::Ler([&] { (void)Impresso(modelo, resto); });
        return 0;
    }
    // A register's text holds no control characters (the imports replace them).
    QString texto = QString::fromUtf8(resto);
    texto.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    const QByteArray livre = TVOZaPosPrinter::TextoParaAnsi(TextoLivre(texto));
    const QByteArray semTags = TVOZaPosPrinter::TextoParaAnsi(QStringLiteral("A"));
    qsizetype obtidos = 0, esperados = 0;
    fuzz::Ler([&] {
        obtidos = Comandos(Impresso(modelo, livre));
        esperados = Comandos(Impresso(modelo, semTags));
    });
    if (obtidos > esperados) {
        std::fprintf(stderr, "TextoLivre deixou %lld comandos passarem\n", static_cast<long long>(obtidos - esperados));
        std::abort();
    }
    return 0;
}
