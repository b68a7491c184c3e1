// The state file of the drivers that keep a printer's memory: the Windows profile's rules over the
// fiscal layer's INI text (names without case, defaults for what is absent or unreadable, keys
// replaced where they stand, what is not touched kept), Windows-1252 bytes, Brazilian numbers and
// dates that read back in either separator, and one whole write per save that leaves the old file
// or the new one, never a mix, and on a failure puts the memory back to the file.
#include "GravadorEstadoTeste.h"

#include <Arquivos.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFTipos.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using D = plat::Decimal;

// A file that cannot be opened comes back as empty bytes, the same as an empty file, so a missing
// save shows up as a failed comparison and not as an error here. Nothing is decoded: the tests
// compare the exact bytes, CRLF included.
QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fatal assertion returns only from this helper, not from the test that called it, which goes
// on and fails again on what it reads. The file is opened without text mode, so the line ends
// given are the ones stored.
void escrever(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// Each test gets its own fresh directory, removed with the fixture. arquivo() only builds the
// path: the file does not exist until a test writes it or saves to it, and some tests depend on
// that absence.
class ArquivoIni : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString arquivo() const { return pasta.filePath(QStringLiteral("estado.ini")); }
};

TEST_F(ArquivoIni, RegrasDoPerfilDoWindows)
{
    // The sample has one case for each rule checked below: a comment and a blank line that a save
    // drops, a key the driver does not know, a value that ends in a space and a section to erase.
    escrever(arquivo(), "; feito pelo usuario\r\n[Variaveis]\r\nEstado=2\r\nExtra=do usuario\r\n\r\n"
                        "[Outra]\r\nChave=valor \r\n[Apagar]\r\nX=1\r\n");
    TVOZaECFArquivoIni ini(arquivo());
    ini.Carregar();
    EXPECT_TRUE(ini.Existe());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("VARIAVEIS"), QStringLiteral("estado"), 0), 2);
    // The space at the end of the value is part of it and is not trimmed on reading.
    EXPECT_EQ(ini.ReadString(QStringLiteral("outra"), QStringLiteral("CHAVE"), QString()), QStringLiteral("valor "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Outra"), QStringLiteral("Falta"), QStringLiteral("pad")), QStringLiteral("pad"));
    // "valor " is present but is not a number, so the default 7 comes back, as it would for a key
    // that is absent.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Outra"), QStringLiteral("Chave"), 7), 7);
    // Booleans are read from the number: Estado is 2, and that counts as true although it is not
    // 1.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Variaveis"), QStringLiteral("Estado"), false));

    ini.WriteInteger(QStringLiteral("variaveis"), QStringLiteral("ESTADO"), 7);
    ini.WriteString(QStringLiteral("Variaveis"), QStringLiteral("Nova"), QStringLiteral("n"));
    ini.EraseSection(QStringLiteral("apagar"));
    ini.Gravar();
    // Replaced where it stood under its first spelling, the new key last, the user's key kept; no
    // comment or blank line is kept.
    EXPECT_EQ(ler(arquivo()), QByteArray("[Variaveis]\r\nEstado=7\r\nExtra=do usuario\r\nNova=n\r\n\r\n"
                                         "[Outra]\r\nChave=valor \r\n\r\n"));
}

TEST_F(ArquivoIni, BytesEmWindows1252)
{
    // C3 A3 would be one letter in UTF-8. Read as Windows-1252 they are two characters, and C7 is
    // a third, so the line would come back different if the reader guessed UTF-8.
    escrever(arquivo(), "[Cabecalho]\r\nLIN000=P\xC3\xA3o \xC7\r\n");
    TVOZaECFArquivoIni ini(arquivo());
    ini.Carregar();
    EXPECT_EQ(ini.ReadString(QStringLiteral("Cabecalho"), QStringLiteral("LIN000"), QString()), QStringLiteral("PÃ£o Ç"));
    // The euro sign is 0x80 in Windows-1252 and does not exist in Latin-1, so it tells the two
    // encodings apart.
    ini.WriteString(QStringLiteral("Cabecalho"), QStringLiteral("LIN001"), QStringLiteral("Açaí €"));
    ini.Gravar();
    // The literal is split after \xE7 because the "a" that follows is a hexadecimal digit and
    // would be taken into the escape. The line that was only read must keep its original bytes.
    EXPECT_EQ(ler(arquivo()), QByteArray("[Cabecalho]\r\nLIN000=P\xC3\xA3o \xC7\r\nLIN001=A\xE7" "a\xED \x80\r\n\r\n"));
}

TEST_F(ArquivoIni, NumerosEDatasBrasileirosLidosComOsDoisSeparadores)
{
    TVOZaECFArquivoIni ini(arquivo());
    // Loading a path with no file is not an error: the memory starts empty and Existe() says
    // false.
    ini.Carregar();
    EXPECT_FALSE(ini.Existe());
    struct Escrita {
        D valor;
        const char* texto;
    };
    // Trailing zeros go (12.50 becomes "12,5") but those of a whole number stay ("100"), no
    // thousands separator is written, and a negative zero loses its sign.
    const Escrita escritas[] = {{D::deTexto(u"12.50"), "12,5"}, {D(), "0"},           {D::deTexto(u"-0.90"), "-0,9"},
                                {D::deTexto(u"1234567.125"), "1234567,125"}, {D::deTexto(u"100"), "100"},
                                {D::deTexto(u"-0.00"), "0"}};
    for (const Escrita& e : escritas) {
        ini.WriteDecimal(QStringLiteral("N"), QStringLiteral("V"), e.valor);
        EXPECT_EQ(ini.ReadString(QStringLiteral("N"), QStringLiteral("V"), QString()).toStdString(), e.texto);
        // The default, 99, is none of the values written, so a read that fell back to it could not
        // pass.
        EXPECT_EQ(ini.ReadDecimal(QStringLiteral("N"), QStringLiteral("V"), D::deTexto(u"99")), e.valor);
    }
    struct Leitura {
        const char16_t* texto;
        const char16_t* valor;
    };
    // Either separator is taken, and spaces around the number are ignored. A text with both
    // separators, with two commas, with letters or with nothing gives the default whole, never the
    // part that could be read.
    const Leitura leituras[] = {{u"12,5", u"12.5"}, {u"12.5", u"12.5"}, {u" 3 ", u"3"},     {u"-0,5", u"-0.5"},
                                {u"1.234,5", u"99"}, {u"abc", u"99"},   {u"", u"99"},       {u"1,2,3", u"99"}};
    for (const Leitura& l : leituras) {
        ini.WriteString(QStringLiteral("N"), QStringLiteral("V"), QString::fromUtf16(l.texto));
        EXPECT_EQ(ini.ReadDecimal(QStringLiteral("N"), QStringLiteral("V"), D::deTexto(u"99")), D::deTexto(l.valor))
            << QString::fromUtf16(l.texto).toStdString();
    }
    EXPECT_EQ(ini.ReadDecimal(QStringLiteral("N"), QStringLiteral("Falta"), D::deTexto(u"7")), D::deTexto(u"7"));

    ini.WriteDate(QStringLiteral("N"), QStringLiteral("Dia"), QDate(2026, 12, 5));
    EXPECT_EQ(ini.ReadString(QStringLiteral("N"), QStringLiteral("Dia"), QString()), QStringLiteral("05/12/2026"));
    EXPECT_EQ(ini.ReadDate(QStringLiteral("N"), QStringLiteral("Dia"), QDate()), QDate(2026, 12, 5));
    const QDate padrao(2000, 1, 1);
    // Three ways to be refused: another order of the fields, a day that the month does not have,
    // and a text that is no date.
    for (const char* ruim : {"2026-12-05", "31/02/2026", "ontem"}) {
        ini.WriteString(QStringLiteral("N"), QStringLiteral("Dia"), QString::fromLatin1(ruim));
        EXPECT_EQ(ini.ReadDate(QStringLiteral("N"), QStringLiteral("Dia"), padrao), padrao) << ruim;
    }
}

TEST_F(ArquivoIni, UmaGravacaoPorSalvamentoEAFalhaVoltaAMemoriaAoArquivo)
{
    ecfteste::GravadorEstadoTeste gravador;
    TVOZaECFArquivoIni ini(arquivo());
    ini.Carregar();
    ini.WriteInteger(QStringLiteral("Variaveis"), QStringLiteral("NumCupom"), 1);
    ini.WriteInteger(QStringLiteral("Variaveis"), QStringLiteral("NumCCF"), 1);
    // The two writes above changed only the memory; the file is written at Gravar, once for both
    // keys.
    EXPECT_EQ(gravador.gravacoes, 0);
    ini.Gravar();
    EXPECT_EQ(gravador.gravacoes, 1);
    EXPECT_TRUE(ini.Existe());
    const QByteArray antes = ler(arquivo());

    gravador.falhar = EACCES;
    // One key that the file already has and one section that it does not, so that going back has
    // to undo both a replacement and an addition.
    ini.WriteInteger(QStringLiteral("Variaveis"), QStringLiteral("NumCupom"), 2);
    ini.WriteString(QStringLiteral("Item_Cupom000"), QStringLiteral("Descricao"), QStringLiteral("AGUA"));
    try {
        ini.Gravar();
        ADD_FAILURE() << "no error";
    } catch (const EVOZaECFErro& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Erro ao gravar o arquivo: %1 (%2)").arg(arquivo(), plat::TextoErrno(EACCES)));
    }
    EXPECT_EQ(ler(arquivo()), antes);
    // The keys of the save that failed are gone from memory too.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Variaveis"), QStringLiteral("NumCupom"), 0), 1);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Item_Cupom000")));

    // On the disk itself: the temporary file beside it is gone after the rename.
    TVOZaECFArquivoIni::DefinirGravador(nullptr);
    // With no test writer set, this save goes to the real disk. It also shows that the object can
    // still be used after the failed save.
    ini.WriteInteger(QStringLiteral("Variaveis"), QStringLiteral("NumCupom"), 3);
    ini.Gravar();
    TVOZaECFArquivoIni::DefinirGravador(&gravador);
    EXPECT_TRUE(ler(arquivo()).contains("NumCupom=3\r\n"));
    // Hidden files are listed too, so a temporary file with a dot name would also be seen.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("estado.ini")});
}

TEST_F(ArquivoIni, ArquivoQueNaoSePodeLerERecusado)
{
    // A directory with the file's name exists but cannot be read as a file. Unlike permission
    // bits, this also fails for a test run as root.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("estado.ini")));
    TVOZaECFArquivoIni ini(arquivo());
    try {
        ini.Carregar();
        ADD_FAILURE() << "no error";
    } catch (const EVOZaECFErro& e) {
        // Only the start is compared; the rest of the message is left free.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Erro ao ler o arquivo: ") + arquivo()));
    }
}

}  // namespace
