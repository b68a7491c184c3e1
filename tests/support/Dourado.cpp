/*
 * Compares the bytes obtained with a stored file and, when they differ, builds a message around
 * the first differing line. An environment variable set to 1 turns the same call into a write of
 * that file, with no comparison. Equality is decided on the raw bytes; the split into lines and
 * the encoding check serve the message alone.
 */
#include "Dourado.h"

#include "CaminhosTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>

namespace testsupport {

namespace {

// One line with its bytes readable: the carriage return and the other control bytes named; a text
// that is not UTF-8 (the Windows-1252 files) shows its bytes above 0x7F in hex.
std::string Legivel(const QByteArray& linha, bool utf8)
{
    std::string r;
    for (const char ch : linha) {
        // Plain char may be signed: byte 0xE7 would then be negative and count as below 0x20 even
        // in UTF-8 text. The cast keeps it at 231.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r') {
            r += "<CR>";
        } else if (c < 0x20 || c == 0x7F || (!utf8 && c >= 0x80)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "<%02X>", c);
            r += buf;
        } else {
            r += ch;
        }
    }
    return r;
}

bool EhUtf8(const QByteArray& b)
{
    // The decoder knows of an error only after decoding, so the text is decoded and dropped.
    QStringDecoder d(QStringDecoder::Utf8);
    const QString ignorado = d.decode(b);
    return !d.hasError();
}

}  // namespace

::testing::AssertionResult ConferirDourado(const QByteArray& obtido, const QString& arquivo)
{
    const QString caminho = QDir::isRelativePath(arquivo) ? CaminhoTeste("/dados/") + arquivo : arquivo;
    const std::string nome = caminho.toStdString();
    if (qEnvironmentVariableIntValue("KESTRUNOVA_GRAVAR_DADOS") == 1) {
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(obtido) != obtido.size())
            return ::testing::AssertionFailure() << "could not write " << nome;
        return ::testing::AssertionSuccess();
    }
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << nome;
    const QByteArray esperado = f.readAll();
    if (obtido == esperado)
        return ::testing::AssertionSuccess();

    const QList<QByteArray> a = esperado.split('\n'), b = obtido.split('\n');
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    // One side that is not UTF-8 puts both in hex, so that equal bytes look equal.
    const bool utf8 = EhUtf8(esperado) && EhUtf8(obtido);
    auto r = ::testing::AssertionFailure();
    r << QFileInfo(caminho).fileName().toStdString() << " differs first at line " << i + 1 << " (expected "
      << esperado.size() << " bytes, obtained " << obtido.size() << ")\n";
    for (qsizetype j = std::max<qsizetype>(0, i - 1); j < i + 3 && (j < a.size() || j < b.size()); ++j) {
        r << "  expected " << j + 1 << ": " << (j < a.size() ? Legivel(a.at(j), utf8) : std::string("<end>")) << "\n";
        r << "  obtained " << j + 1 << ": " << (j < b.size() ? Legivel(b.at(j), utf8) : std::string("<end>")) << "\n";
    }
    // If this copy cannot be written, only the note about it is left out.
    QFile saida(QDir::temp().filePath(QStringLiteral("obtido_") + QFileInfo(caminho).fileName()));
    if (saida.open(QIODevice::WriteOnly | QIODevice::Truncate) && saida.write(obtido) == obtido.size())
        r << "(the text obtained is in " << QFileInfo(saida).absoluteFilePath().toStdString() << ")";
    return r;
}

}  // namespace testsupport
