// The ESC/ECF driver's maker rules: which maker a register name means, the line feeds of texts, the
// tags and the escapes of a block in each maker's dialect, and the answer memory's file (its name,
// whether it still belongs to the printer, and how it is written).
#include "DonoECFTeste.h"

#include <VOZaECFBematech.h>
#include <VOZaECFDaruma.h>
#include <VOZaECFEpson.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFEscECFMarca.h>
#include <VOZaInformacoes.h>

#include <Abortar.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tst_escecf_marca {

using D = plat::Decimal;

QByteArray legivel(const QByteArray& b)
{
    QByteArray r;
    for (const char c : b) {
        if (uchar(c) < 32 || uchar(c) > 126)
            r += "<" + QByteArray::number(uchar(c), 16) + ">";
        else
            r += c;
    }
    return r;
}

TEST(EscECFMarca, OMaiusculoDoNomeDizAMarca)
{
    const struct {
        const char* nome;
        bool bematech, daruma, epson;
    } casos[] = {
        {"BEMATECH", true, false, false},     {"Bematech", true, false, false},
        {"bEmAtEcH MP-4000", true, false, false}, {"DARUMA AUTOMACAO", false, true, false},
        {"daruma", false, true, false},       {"EPSON", false, false, true},
        {"Seiko Epson", false, false, true},  {"ELGIN", false, false, false},
        {"BEMA", false, false, false},        {"", false, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString nome = QString::fromUtf8(c.nome);
        EXPECT_EQ(MarcaEscECFBematech(nome), c.bematech);
        EXPECT_EQ(MarcaEscECFDaruma(nome), c.daruma);
        EXPECT_EQ(MarcaEscECFEpson(nome), c.epson);
    }
}

TEST(EscECFMarca, QuebrasDeLinhaConformeAMarcaEAPorta)
{
    const struct {
        const char* marca;
        bool biblioteca;
        QByteArray texto, esperado;
    } casos[] = {
        // Two lines of a closing observation.
        {"BEMATECH", false, "OBS 1\nOBS 2", "OBS 1\r\nOBS 2"},
        {"BEMATECH", false, "OBS 1\x1B\nOBS 2", "OBS 1\nOBS 2"},
        {"BEMATECH", false, "\nA\n\nB", "\r\nA\r\n\r\nB"},
        {"BEMATECH", false, "A\r\nB", "A\r\r\nB"},
        {"DARUMA", false, "OBS 1\nOBS 2", "OBS 1\nOBS 2"},
        {"DARUMA", true, "OBS 1\x1B\nOBS 2", "OBS 1\x1B\nOBS 2"},
        // An Epson on a serial line does its own; through the library it gets CR LF.
        {"EPSON", false, "OBS 1\nOBS 2", "OBS 1\nOBS 2"},
        {"EPSON", true, "OBS 1\nOBS 2", "OBS 1\r\nOBS 2"},
        {"EPSON", true, "OBS 1\x1B\nOBS 2", "OBS 1\x1B\nOBS 2"},
        {"ELGIN", false, "OBS 1\nOBS 2", "OBS 1\r\nOBS 2"},
        {"ELGIN", false, "OBS 1\x1B\nOBS 2", "OBS 1\x1B\nOBS 2"},
        {"", false, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.marca) + (c.biblioteca ? " library " : " serial ") + legivel(c.texto).toStdString());
        EXPECT_EQ(legivel(AjustarQuebrasLinhaEscECF(c.texto, QString::fromUtf8(c.marca), c.biblioteca)),
                  legivel(c.esperado));
    }
}

class EscECFTags : public ::testing::Test {
protected:
    void SetUp() override { dono.driver = &ecf; }
    ecfteste::DonoECFTeste dono;
    TVOZaECFEscECF ecf{&dono};
};

TEST_F(EscECFTags, CadaMarcaTraduzComAsRotinasDoSeuFabricante)
{
    for (const QByteArray& tag : {QByteArray("<n>"), QByteArray("<e>"), QByteArray("</ce>")}) {
        SCOPED_TRACE(tag.toStdString());
        EXPECT_EQ(TraduzirTagEscECF(QStringLiteral("Bematech"), tag, &ecf), TraduzirTagBematech(tag));
        EXPECT_EQ(TraduzirTagEscECF(QStringLiteral("EPSON"), tag, &ecf), TraduzirTagEpson(tag, &ecf));
        EXPECT_EQ(TraduzirTagEscECF(QStringLiteral("DARUMA"), tag, &ecf), TraduzirTagDaruma(tag));
        EXPECT_EQ(TraduzirTagEscECF(QStringLiteral("ELGIN"), tag, &ecf), QByteArray());
    }
}

TEST_F(EscECFTags, OBlocoEscapaNULELFMenosNaDaruma)
{
    // A tag no maker knows gives the content back, so the escapes alone show.
    const QByteArray conteudo("A\rB\nC\0D", 7);
    const struct {
        const char* marca;
        QByteArray esperado;
    } casos[] = {
        {"EPSON", QByteArray("A\x1B\rB\x1B\nC\x1B\0D", 10)},
        {"BEMATECH", QByteArray("A\rB\x1B\nC\x1B\0D", 9)},
        {"ELGIN", QByteArray("A\rB\x1B\nC\x1B\0D", 9)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca);
        const QByteArray r = TraduzirTagBlocoEscECF(QString::fromUtf8(c.marca), "<xyz>", conteudo, &ecf);
        EXPECT_EQ(legivel(r), legivel(c.esperado));
    }
    // The Epson bar code ends in a NUL for these printers; it travels escaped.
    const QByteArray barras = TraduzirTagBlocoEscECF(QStringLiteral("EPSON"), "<ean13>", "789123456789", &ecf);
    EXPECT_TRUE(barras.endsWith(QByteArray("\x1B\0", 2))) << legivel(barras).toStdString();
    // The Daruma block is the Daruma routine's, untouched.
    for (const QByteArray& tag : {QByteArray("<xyz>"), QByteArray("<ean13>")})
        EXPECT_EQ(TraduzirTagBlocoEscECF(QStringLiteral("DARUMA"), tag, conteudo, &ecf),
                  TraduzirTagBlocoDaruma(tag, conteudo, &ecf));
}

TEST(EscECFMemoria, NomeDoArquivo)
{
    const struct {
        const char *escolhido, *pasta, *numECF, *esperado;
    } casos[] = {
        {"", "/opt/pdv/", "1", "/opt/pdv/VOZaECFEscECF001.txt"},
        {"", "/opt/pdv", "1234", "/opt/pdv/VOZaECFEscECF123.txt"},
        {"", "/opt/pdv/", " 12 ", "/opt/pdv/VOZaECFEscECF012.txt"},
        {"", "/opt/pdv/", "", "/opt/pdv/VOZaECFEscECF000.txt"},
        {"/tmp/memoria.txt", "/opt/pdv/", "1", "/tmp/memoria.txt"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numECF);
        EXPECT_EQ(ArqMemoriaEscECF(QString::fromUtf8(c.escolhido), QString::fromUtf8(c.pasta),
                                   QString::fromUtf8(c.numECF)),
                  QString::fromUtf8(c.esperado));
    }
}

TEST(EscECFMemoria, SoValeEnquantoAVendaBrutaDoECFForAMesma)
{
    const struct {
        const char* caso;
        const char* vendaBruta;  // nullptr: no entry
        std::optional<D> doECF;
        bool valida;
    } casos[] = {
        {"same gross sales", "150000", D::deTexto(u"1500.00"), true},
        {"one cent more on the printer", "150000", D::deTexto(u"1500.01"), false},
        {"printer at zero", "150000", D(0), false},
        {"no entry", nullptr, D::deTexto(u"1500.00"), false},
        {"printer unreadable", "150000", std::nullopt, false},
        {"not a number counts as 0", "abc", D(0), true},
        {"not a number against sales", "abc", D::deTexto(u"1500.00"), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TVOZaInformacoes m;
        m.AddField(QStringLiteral("COO"), QStringLiteral("000123"));
        if (c.vendaBruta)
            m.AddField(QStringLiteral("VendaBruta"), QString::fromUtf8(c.vendaBruta));
        EXPECT_EQ(MemoriaEscECFValida(m, c.doECF), c.valida);
    }
}

TEST(EscECFMemoria, VendaBrutaGuardadaEmCentavos)
{
    TVOZaInformacoes m;
    GuardarVendaBrutaEscECF(m, D::deTexto(u"1500.005"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("VendaBruta"))->AsString(), QStringLiteral("150001"));
    GuardarVendaBrutaEscECF(m, D(0));
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.FieldByName(QStringLiteral("VendaBruta"))->AsString(), QStringLiteral("0"));
    EXPECT_TRUE(MemoriaEscECFValida(m, D(0)));
}

TEST(EscECFMemoria, ArquivoSoDoDonoEInteiro)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TVOZaInformacoes m;
    m.AddField(QStringLiteral("COO"), QStringLiteral("000123"));
    m.AddField(QStringLiteral("Pagto1"), QStringLiteral("01|10,00|"));
    GuardarVendaBrutaEscECF(m, D::deTexto(u"1500.00"));
    const QString novo = pasta.filePath(QStringLiteral("novo.txt"));
    const QString antigo = pasta.filePath(QStringLiteral("antigo.txt"));
    {
        QFile f(antigo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("VendaBruta=1\r\nLixo=velho\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(antigo, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
    for (const QString& arquivo : {novo, antigo}) {
        SCOPED_TRACE(arquivo.toStdString());
        GravarArqMemoriaEscECF(m, arquivo);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(arquivo).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("COO=000123\r\nPagto1=01|10,00|\r\nVendaBruta=150000\r\n"));
        TVOZaInformacoes lida;
        lida.LoadFromFile(arquivo);
        EXPECT_TRUE(MemoriaEscECFValida(lida, D::deTexto(u"1500.00")));
    }
    EXPECT_THROW(GravarArqMemoriaEscECF(m, pasta.filePath(QStringLiteral("falta/memoria.txt"))), plat::Erro);
}

}  // namespace tst_escecf_marca
