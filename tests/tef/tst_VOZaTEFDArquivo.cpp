// The exchange file's line and key format, and the file read and written as the managers see it.
#include "FixtureTEF.h"

#include <VOZaTEFDArquivo.h>
#include <VOZaTEFDErros.h>

#include <ConfigArquivo.h>
#include <PastaPrograma.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using plat::Decimal;
using tef_teste::gravarBytes;
using tef_teste::lerBytes;

// ---- writing keys and values --------------------------------------------------------------------------

struct CasoGravacao {
    const char* nome;
    // Numeric key parts as passed to the write, before any padding or cutting.
    int id, seq;
    // One of the typed writes: text, or an amount in cents (-1 = text).
    const char* texto;
    // The sign picks the write: 0 is still an amount, and texto is then ignored.
    long long centavos;
    const char* esperado;  // the file's text; "" = no line
};
// GoogleTest finds this by argument lookup and prints the case name on a failure instead of the
// bytes of the struct.
void PrintTo(const CasoGravacao& c, std::ostream* os) { *os << c.nome; }

class GravacaoLinha : public ::testing::TestWithParam<CasoGravacao> {};

// Each case writes one value into an empty list and compares the whole text, so a stray second
// line would fail as well.
TEST_P(GravacaoLinha, DaALinhaEsperada)
{
    const CasoGravacao& c = GetParam();
    TVOZaTEFDArquivo arq;
    TVOZaInformacao info;
    if (c.centavos >= 0)
        info.SetAsFloat(Decimal::deMantissa(c.centavos, 2));
    else
        info.SetAsString(QString::fromUtf8(c.texto));
    arq.GravaInformacao(c.id, c.seq, info);
    EXPECT_EQ(arq.Texto(), QString::fromUtf8(c.esperado));
}

// Amounts are written as cents without a separator and padded to three digits: 15.50 gives 1550
// and 0.07 gives 007, while a zero amount or an empty text writes no line. An id above 999 keeps
// its four digits, but a sequence of 1000 is cut to its first three, 100. The case names become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, GravacaoLinha,
    ::testing::Values(CasoGravacao{"valor", 3, 0, "", 1550, "003-000 = 1550\r\n"},
                      CasoGravacao{"centavos", 3, 0, "", 7, "003-000 = 007\r\n"},
                      CasoGravacao{"zero", 3, 0, "", 0, ""},
                      CasoGravacao{"texto", 29, 12, "TOTAL", -1, "029-012 = TOTAL\r\n"},
                      CasoGravacao{"id_quatro_digitos", 1000, 0, "X", -1, "1000-000 = X\r\n"},
                      CasoGravacao{"sequencia_cortada", 1, 1000, "X", -1, "001-100 = X\r\n"},
                      CasoGravacao{"texto_vazio", 5, 0, "", -1, ""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(TVOZaTEFDArquivo, ChaveGravadaDuasVezesFicaComOUltimoValorEVaziaRemove)
{
    TVOZaTEFDArquivo arq;
    arq.GravaInformacao(9, 0, QStringLiteral("5"));
    // As text, "0" is a value like any other and is kept, unlike an amount of zero, which writes
    // no line.
    arq.GravaInformacao(9, 0, QStringLiteral("0"));
    EXPECT_EQ(arq.Texto(), QStringLiteral("009-000 = 0\r\n"));
    // The key given as text reaches the line written by numbers, since both forms come to
    // "009-000"; the empty value then removes it.
    arq.GravaInformacao(QStringLiteral("009-000"), QString());
    EXPECT_EQ(arq.Count(), 0);
}

TEST(TVOZaTEFDArquivo, LinhasFicamEmOrdemDeChave)
{
    TVOZaTEFDArquivo arq;
    // The keys go in out of order, the highest first, so the sorted text can only come from the
    // list itself.
    arq.GravaInformacao(999, 999, QStringLiteral("0"));
    arq.GravaInformacao(3, 0, QStringLiteral("100"));
    arq.GravaInformacao(0, 0, QStringLiteral("CRT"));
    arq.GravaInformacao(29, 2, QStringLiteral("B"));
    arq.GravaInformacao(29, 1, QStringLiteral("A"));
    arq.GravaInformacao(1, 0, QStringLiteral("7"));
    EXPECT_EQ(arq.Texto(), QStringLiteral("000-000 = CRT\r\n001-000 = 7\r\n003-000 = 100\r\n029-001 = A\r\n"
                                          "029-002 = B\r\n999-999 = 0\r\n"));
    // A line equal to one held (in another case) is not added again.
    arq.AdicionarLinha(QStringLiteral("000-000 = crt"));
    EXPECT_EQ(arq.Count(), 6);
}

TEST(TVOZaTEFDArquivo, ChaveAusenteLeUmBrancoEZero)
{
    TVOZaTEFDArquivo arq;
    arq.GravaInformacao(3, 0, QStringLiteral("1550"));
    // A missing key gives a usable object and not null: one blank as text and zero as a number. A
    // caller testing for an empty string would therefore not notice that the key is absent.
    TVOZaInformacao* i = arq.LeInformacao(4, 0);
    EXPECT_EQ(i->AsString(), QStringLiteral(" "));
    EXPECT_EQ(i->AsInteger(), 0);
    EXPECT_EQ(i->AsFloat(), Decimal(0));
    // The line returned for a missing key still carries the id that was asked for.
    EXPECT_EQ(arq.LeLinha(4, 0)->Identificacao(), 4);
    // Reading an amount undoes the write: the last two digits are the cents, so "1550" is 15.50.
    EXPECT_EQ(arq.LeInformacao(3, 0)->AsFloat(), Decimal::deMantissa(1550, 2));
}

// ---- parsing raw lines ----------------------------------------------------------------------------------

struct CasoLeitura {
    const char* nome;
    const char* linha;
    int id, seq;
    const char* valor;
    // Key text as it stood in the line, even where id reads as 0; empty when the line has no
    // separator.
    const char* chave;
};
void PrintTo(const CasoLeitura& c, std::ostream* os) { *os << c.nome; }

class LeituraLinha : public ::testing::TestWithParam<CasoLeitura> {};

TEST_P(LeituraLinha, SeparaChaveEValor)
{
    const CasoLeitura& c = GetParam();
    TVOZaTEFDLinha l;
    l.SetLinha(QString::fromUtf8(c.linha));
    EXPECT_EQ(l.Identificacao(), c.id);
    EXPECT_EQ(l.Sequencia(), c.seq);
    EXPECT_EQ(l.Informacao()->AsString(), QString::fromUtf8(c.valor));
    EXPECT_EQ(l.Chave(), QString::fromUtf8(c.chave));
    // The raw line comes back unchanged, including forms the component would not write itself.
    EXPECT_EQ(l.Linha(), QString::fromUtf8(c.linha));
}

// Only one blank after the equals sign belongs to the separator, so " A = B " keeps its outer
// blanks and its inner " = ". A two-digit id reads as 0, though the key text stays "01-002" and
// the sequence is still 2.
INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraLinha,
    ::testing::Values(CasoLeitura{"sem_valor", "009-000 =", 9, 0, "", "009-000"},
                      CasoLeitura{"sem_valor_com_branco", "009-000 = ", 9, 0, "", "009-000"},
                      CasoLeitura{"id_de_dois_digitos", "01-002 = X", 0, 2, "X", "01-002"},
                      CasoLeitura{"valor_com_brancos", "030-000 =  A = B ", 30, 0, " A = B ", "030-000"},
                      CasoLeitura{"id_quatro_digitos", "1000-001 = Z", 1000, 1, "Z", "1000-001"},
                      CasoLeitura{"sem_separador", "LINHA SEM CHAVE", 0, 0, "", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(TVOZaTEFDLinha, LinhaMontadaDaChaveQuandoNaoHaTexto)
{
    TVOZaTEFDLinha l;
    // An untouched line gives empty text, not a "000-000" key built from its zeros.
    EXPECT_EQ(l.Linha(), QString());
    EXPECT_EQ(l.Chave(), QString());
    // Three digits are a minimum width for the id: 3 is padded to 003, while 12345 is left whole.
    EXPECT_EQ(TVOZaTEFDLinha::FormatarChave(3, 0), QStringLiteral("003-000"));
    EXPECT_EQ(TVOZaTEFDLinha::FormatarChave(12345, 7), QStringLiteral("12345-007"));
}

// ---- files ----------------------------------------------------------------------------------------------

class ArquivoTEF : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The program folder is state shared by the whole process. Pointing it at the temporary
        // folder keeps the drive mapping and the configuration file inside it.
        plat::DefinirPastaPrograma(dir.path());
    }
    // The next test must not inherit a folder that is deleted along with this fixture.
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }
    QString caminho(const QString& nome) const { return dir.filePath(nome); }
    QTemporaryDir dir;
};

TEST_F(ArquivoTEF, GravaWindows1252ComCRLFELeDeVoltaPelasDuasMarcas)
{
    TVOZaTEFDArquivo arq;
    arq.GravaInformacao(30, 0, QStringLiteral("Cartão Açaí € 1"));
    arq.GravaInformacao(0, 0, QStringLiteral("CRT"));
    arq.GravarArquivo(caminho(QStringLiteral("IntPos.001")), true);
    // In Windows-1252 the euro sign is the single byte 80, which Latin-1 does not have. The
    // literal is split after \xE7 because the "a" that follows would otherwise be read as part of
    // the hex escape.
    EXPECT_EQ(lerBytes(caminho(QStringLiteral("IntPos.001"))),
              QByteArray("000-000 = CRT\r\n030-000 = Cart\xE3o A\xE7" "a\xED \x80 1\r\n"));

    const QString texto = QStringLiteral("000-000 = CRT\r\n030-000 = Cartão Açaí € 1\r\n");
    // The length is given because the bytes are a mark and not text. FF FE announces
    // little-endian, which matches the units that utf16() returns in the machine's own order on a
    // little-endian host.
    QByteArray utf16le("\xFF\xFE", 2);
    utf16le.append(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
    for (const QByteArray& bytes : {QByteArray("\xEF\xBB\xBF") + texto.toUtf8(), utf16le}) {
        gravarBytes(caminho(QStringLiteral("resp.001")), bytes);
        TVOZaTEFDArquivo lido;
        lido.LeArquivo(caminho(QStringLiteral("resp.001")));
        EXPECT_EQ(lido.LeInformacao(30, 0)->AsString(), QStringLiteral("Cartão Açaí € 1"));
        EXPECT_EQ(lido.Count(), 2);
    }
}

TEST_F(ArquivoTEF, LidoForaDeOrdemEGravadoEmOrdemDeChave)
{
    // The second line ends in a bare line feed; reading accepts it, and writing gives every line
    // CRLF again.
    gravarBytes(caminho(QStringLiteral("a.001")), "999-999 = 0\r\n009-000 = 0\n000-000 = CRT\r\n");
    TVOZaTEFDArquivo arq;
    arq.LeArquivo(caminho(QStringLiteral("a.001")));
    arq.GravarArquivo(caminho(QStringLiteral("b.001")));
    EXPECT_EQ(lerBytes(caminho(QStringLiteral("b.001"))), QByteArray("000-000 = CRT\r\n009-000 = 0\r\n999-999 = 0\r\n"));
}

// Keys a manager wrote in its own forms (short, long, lettered, in another case, one key twice) are
// found by the search alone: a new value replaces the line a pass over every line would find, and
// never adds a second one; a key that is not there is added once, in its place.
TEST_F(ArquivoTEF, ChavesEmFormasDoGerenciadorAchadasPelaBusca)
{
    gravarBytes(caminho(QStringLiteral("c.001")),
                "999-999 = 0\r\n1-0 = curta\r\nabc-001 = letras\r\nABC-002 = MAIUSCULAS\r\n1000-000 = longa\r\n"
                "009-000 = 0\r\n009-000 = 1\r\n000-000 = CRT\r\n029-001 = \r\nx = y\r\n");
    TVOZaTEFDArquivo arq;
    arq.LeArquivo(caminho(QStringLiteral("c.001")));
    // The list as loaded is the reference: each key is tried against it, and its size must not
    // change when a value is replaced.
    const QStringList lidas = arq.Conteudo();
    // A plain pass from the top, sensitive to case, gives the position that the list's own search
    // has to agree with; for a key held twice it is the first one.
    const auto primeiraDe = [](const QStringList& linhas, const QString& chave) {
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas.at(i).startsWith(chave + QStringLiteral(" = ")))
                return i;
        return -1;
    };
    for (const QString& linha : lidas) {
        const QString chave = linha.left(linha.indexOf(QStringLiteral(" = ")));
        SCOPED_TRACE(chave.toStdString());
        // A fresh copy for each key keeps one replacement from affecting the next comparison.
        TVOZaTEFDArquivo copia;
        for (const QString& l : lidas)
            copia.AdicionarLinha(l);
        copia.GravaInformacao(chave, QStringLiteral("NOVO"));
        ASSERT_EQ(copia.Count(), lidas.size());
        const int i = primeiraDe(lidas, chave);
        // For 009-000, held with the values 0 and 1, the new value must land on the first of the
        // two lines and leave the other in place.
        EXPECT_EQ(copia.Conteudo().at(i), chave + QStringLiteral(" = NOVO"));
    }
    // The first write adds the missing key and the second must find it again, so the count grows
    // by one and not by two.
    arq.GravaInformacao(QStringLiteral("abc-003"), QStringLiteral("nova"));
    arq.GravaInformacao(QStringLiteral("abc-003"), QStringLiteral("de novo"));
    EXPECT_EQ(arq.Count(), lidas.size() + 1);
    EXPECT_EQ(arq.Conteudo().at(primeiraDe(arq.Conteudo(), QStringLiteral("abc-003"))), QStringLiteral("abc-003 = de novo"));
    EXPECT_TRUE(std::is_sorted(arq.Conteudo().begin(), arq.Conteudo().end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }));
}

TEST_F(ArquivoTEF, ListaVaziaNaoTocaArquivoExistenteECriaArquivoVazio)
{
    gravarBytes(caminho(QStringLiteral("a.001")), "000-000 = ATV\r\n");
    TVOZaTEFDArquivo vazio;
    // Saving an empty list over an existing file leaves its content alone; only where there is no
    // file does it create one, with zero bytes.
    vazio.GravarArquivo(caminho(QStringLiteral("a.001")), true);
    EXPECT_EQ(lerBytes(caminho(QStringLiteral("a.001"))), QByteArray("000-000 = ATV\r\n"));
    vazio.GravarArquivo(caminho(QStringLiteral("novo.001")));
    EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("novo.001"))));
    EXPECT_EQ(lerBytes(caminho(QStringLiteral("novo.001"))), QByteArray());
}

TEST_F(ArquivoTEF, ArquivoAusenteOuExcessivoDaErroClaroEListaVazia)
{
    TVOZaTEFDArquivo arq;
    // The list starts with a line so that the count of 0 below proves that a failed load empties
    // it.
    arq.GravaInformacao(1, 0, QStringLiteral("1"));
    const QString nome = caminho(QStringLiteral("falta.001"));
    try {
        arq.LeArquivo(nome);
        // Reached only when nothing was thrown; FAIL leaves the test at once.
        FAIL() << "sem erro";
    } catch (const EVOZaTEFDArquivo& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo: \r\n") + nome + QStringLiteral("\r\nnão encontrado"));
    }
    EXPECT_EQ(arq.Count(), 0);

    // One byte over the limit is enough to be refused.
    gravarBytes(caminho(QStringLiteral("grande.001")), QByteArray(TVOZaTEFDArquivo::TamanhoMaximo + 1, 'A'));
    EXPECT_THROW(arq.LeArquivo(caminho(QStringLiteral("grande.001"))), EVOZaTEFDArquivoExcessivo);
    QByteArray muitas;
    // The loop includes the limit itself, so it writes LinhasMaximas + 1 line breaks. Too many
    // lines throw the same type as too many bytes.
    for (int i = 0; i <= TVOZaTEFDArquivo::LinhasMaximas; ++i)
        muitas += "\r\n";
    gravarBytes(caminho(QStringLiteral("linhas.001")), muitas);
    EXPECT_THROW(arq.LeArquivo(caminho(QStringLiteral("linhas.001"))), EVOZaTEFDArquivoExcessivo);
    EXPECT_EQ(arq.Count(), 0);
}

TEST_F(ArquivoTEF, CoringaEncontraArquivoEIgnoraPastas)
{
    // The folder's name matches the pattern too, so the first check passes only if folders are
    // left out of the search.
    QDir(dir.path()).mkdir(QStringLiteral("IntPos.dir"));
    EXPECT_FALSE(TVOZaTEFDArquivo::ArquivoExiste(caminho(QStringLiteral("IntPos.*"))));
    gravarBytes(caminho(QStringLiteral("IntPos.002")), "000-000 = ATV\r\n");
    EXPECT_TRUE(TVOZaTEFDArquivo::ArquivoExiste(caminho(QStringLiteral("IntPos.*"))));
    TVOZaTEFDArquivo arq;
    // Reading takes a pattern as well: "IntPos.00?" resolves to IntPos.002.
    arq.LeArquivo(caminho(QStringLiteral("IntPos.00?")));
    EXPECT_EQ(arq.LeInformacao(0, 0)->AsString(), QStringLiteral("ATV"));
}

TEST_F(ArquivoTEF, LetraDeUnidadeVaiParaAPastaDaConfiguracaoEMantemACaixa)
{
    // A drive with no configured folder falls under "unidades/" and its letter in the program
    // folder, with the backslashes turned into slashes.
    EXPECT_EQ(VOZaTEFDCaminhoLocal(QStringLiteral("C:\\TEF_DIAL\\REQ\\IntPos.001")),
              plat::PastaPrograma() + QStringLiteral("unidades/C/TEF_DIAL/REQ/IntPos.001"));
    GravarConfigTexto(QStringLiteral("CAMINHOUNIDADED"), dir.filePath(QStringLiteral("dados")),
                      plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
    // The drive letter is matched in either case, so "d:" uses the entry that ends in D, while the
    // rest of the path keeps its case. A path without a drive letter comes back unchanged.
    EXPECT_EQ(VOZaTEFDCaminhoLocal(QStringLiteral("d:\\Cliente\\intpos.sts")),
              dir.filePath(QStringLiteral("dados/Cliente/intpos.sts")));
    EXPECT_EQ(VOZaTEFDCaminhoLocal(QStringLiteral("/tmp/x/IntPos.001")), QStringLiteral("/tmp/x/IntPos.001"));

    QDir().mkpath(dir.filePath(QStringLiteral("dados/Cliente")));
    TVOZaTEFDArquivo arq;
    arq.GravaInformacao(0, 0, QStringLiteral("ATV"));
    arq.GravarArquivo(QStringLiteral("D:\\Cliente\\IntPos.001"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("dados/Cliente/IntPos.001"))));
    // The file was written as IntPos.001, and the search does not fold case, so the lower-case
    // name is not found. This needs a file system that tells case apart.
    EXPECT_FALSE(TVOZaTEFDArquivo::ArquivoExiste(QStringLiteral("D:\\Cliente\\intpos.001")));
}

}  // namespace
