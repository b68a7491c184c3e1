/*
 * Carries the scale settings from the terminal's file to the driver, and words the result of a
 * test reading. Ler fills a plain TConfigBalanca, with the typed values still as text, and Aplicar
 * turns them into numbers and hands them to the scale. The remaining functions keep no state: they
 * build the day's log path and turn a reading into the text a test shows.
 */
#include "ConfigBalanca.h"

#include "BuscaProduto.h"
#include "ConfigArquivo.h"

#include <Abortar.h>
#include <PastaPrograma.h>

#include <VOZaBAL.h>
#include <VOZaBALClass.h>
#include <VOZaDevice.h>

#include <QDir>

#include <optional>

TConfigBalanca TConfigBalanca::Ler(const QString& arquivo)
{
    auto inteiro = [&arquivo](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), arquivo, 0); };
    auto texto = [&arquivo](const char* chave) { return LerConfigTexto(QString::fromLatin1(chave), arquivo).trimmed(); };
    TConfigBalanca c;
    c.modelo = inteiro("CBBALANCAMODELO");
    c.handshake = inteiro("CBBALANCAHANDSHAKING");
    c.paridade = inteiro("CBBALANCAPARITY");
    c.stop = inteiro("CBBALANCASTOPBITS");
    c.dados = texto("CBBALANCADATABITS");
    c.baud = texto("CBBALANCABAUD");
    c.porta = texto("CBBALANCAPORTASERIAL");
    return c;
}

// Both texts are parsed before the first setter runs, so a malformed number throws while the scale
// still has its earlier set-up.
void TConfigBalanca::Aplicar(TVOZaBAL& balanca) const
{
    // Empty text gives nullopt, which is different from a typed 0: "" skips the setter, "0" is
    // passed on to the driver, and "8x" throws.
    auto numero = [](const QString& texto, const char* nome) -> std::optional<int> {
        const QString t = texto.trimmed();
        if (t.isEmpty())
            return std::nullopt;
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok)
            throw plat::Erro(QStringLiteral("%1 inválido: %2").arg(QString::fromUtf8(nome), t));
        return v;
    };
    const std::optional<int> d = numero(dados, "Data Bits");
    const std::optional<int> b = numero(baud, "Baud rate");
    balanca.SetModelo(static_cast<TVOZaBALModelo>(modelo));
    TVOZaDevice* device = balanca.Device();
    device->SetHandShake(static_cast<TVOZaHandShake>(handshake));
    device->SetParity(static_cast<TVOZaSerialParity>(paridade));
    device->SetStop(static_cast<TVOZaSerialStop>(stop));
    if (d)
        device->SetData(*d);
    if (b)
        device->SetBaud(*b);
    if (!porta.trimmed().isEmpty())
        balanca.SetPorta(porta.trimmed());
}

QString ArquivoLogBalanca(const QDate& dia)
{
    // mkpath also succeeds when the folder already exists, so this can run for every log.
    QDir().mkpath(plat::CaminhoPrograma(QStringLiteral("Log/Balanca")));
    // Day and month are padded to two digits, so 5 March gives 0503 followed by the year.
    return plat::CaminhoPrograma(
        QStringLiteral("Log/Balanca/Balanca_%1.log").arg(dia.toString(QStringLiteral("ddMMyyyy"))));
}

QString PesoTesteBalanca(const plat::Decimal& peso)
{
    // Zero is not negative, so it is formatted like a weight, although MensagemTesteBalanca does
    // not call it a good reading.
    return peso.sinal() < 0 ? QString() : peso.paraTextoBrasil(3, false);
}

QString MensagemTesteBalanca(const plat::Decimal& peso, const plat::Decimal& ultimo, const QString& quebra)
{
    // A positive weight settles the message and `ultimo` is ignored; with zero or less, the whole
    // part of `ultimo` picks the text.
    if (peso.sinal() > 0)
        return QStringLiteral("Leitura OK !");
    const long long codigo = ultimo.parteInteira();
    switch (codigo) {
    case balPesoSobrecarga:
        return QStringLiteral("Sobrepeso !");
    case balPesoNegativo:
        return QStringLiteral("Peso Negativo !");
    case balPesoInstavel:
        return QStringLiteral("Peso Instavel ! ") + quebra + QStringLiteral("Tente Nova Leitura");
    case balPesoNenhum:
        return QStringLiteral("TimeOut !") + quebra + QStringLiteral("Coloque o produto sobre a Balança!");
    default:
        return buscaproduto::TextoLeituraBalanca(plat::Decimal(codigo));
    }
}
