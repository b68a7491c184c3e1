// The fiscal layer's INI text: case-blind names, values as written, CRLF, and injection-proof writes.
#include <vovIni.h>

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(vovIni, NomesSemCasoEValoresComoEscritos)
{
    TMemIniFile ini;
    ini.SetTexto(QStringLiteral("; comentário\r\n[NFe_SP_P]\r\nNfeStatusServico_4.00=https://a/b?x=1 \r\n"
                                "Usar = NFe_SVRS_P\r\nsem igual\r\n\r\n[nfe_sp_p]\r\nNOVA=1\r\nnfestatusservico_4.00=outro\r\n"));
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("NFe_SP_P")});
    // The value keeps its "=" and its trailing blank; the first of two equal keys wins.
    EXPECT_EQ(ini.ReadString(QStringLiteral("NFE_SP_P"), QStringLiteral("NFESTATUSSERVICO_4.00"), QString()),
              QStringLiteral("https://a/b?x=1 "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("nfe_sp_p"), QStringLiteral("usar"), QString()), QStringLiteral(" NFe_SVRS_P"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("NFe_SP_P")),
              (QStringList{QStringLiteral("NfeStatusServico_4.00"), QStringLiteral("Usar"), QStringLiteral("NOVA")}));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("NFe_SP_P"), QStringLiteral("sem igual")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("NFe_SP")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("pad")), QStringLiteral("pad"));
}

TEST(vovIni, NumerosEBooleanos)
{
    TMemIniFile ini;
    ini.SetTexto(QStringLiteral("[A]\nN=12\nB=0\nC=x\nD=2\n"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("n"), 7), 12);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("c"), 7), 7);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("z"), 7), 7);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("a"), QStringLiteral("b"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("a"), QStringLiteral("d"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("a"), QStringLiteral("c"), true));
}

TEST(vovIni, EscritaComCRLFEQuebraDeLinhaNoValorNaoCriaChave)
{
    TMemIniFile ini;
    ini.WriteString(QStringLiteral("DFe"), QStringLiteral("UF"), QStringLiteral("SP"));
    ini.WriteBool(QStringLiteral("DFe"), QStringLiteral("VerificarValidade"), true);
    ini.WriteInteger(QStringLiteral("NFe"), QStringLiteral("Tentativas"), 5);
    ini.WriteString(QStringLiteral("dfe"), QStringLiteral("uf"), QStringLiteral("RJ\r\n[NFe]\r\nTentativas=1"));
    EXPECT_EQ(ini.Texto(), QStringLiteral("[DFe]\r\nUF=RJ  [NFe]  Tentativas=1\r\nVerificarValidade=1\r\n\r\n"
                                          "[NFe]\r\nTentativas=5\r\n\r\n"));
    TMemIniFile relido;
    relido.SetTexto(ini.Texto());
    EXPECT_EQ(relido.ReadInteger(QStringLiteral("NFe"), QStringLiteral("Tentativas"), 0), 5);
    relido.DeleteKey(QStringLiteral("nfe"), QStringLiteral("TENTATIVAS"));
    relido.EraseSection(QStringLiteral("DFE"));
    EXPECT_EQ(relido.Texto(), QStringLiteral("[NFe]\r\n\r\n"));
}

TEST(vovIni, ArquivoUtf8OuLatin1)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.ini"));
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[S]\r\nT=Sess\xe3o\r\n"));
    f.close();
    TMemIniFile ini;
    ASSERT_TRUE(ini.CarregarArquivo(a));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("T"), QString()), QStringLiteral("Sessão"));
    EXPECT_FALSE(ini.CarregarArquivo(dir.filePath(QStringLiteral("nao.ini"))));
}

// The loader shared by the configuration, the events, the CF-e and the NF-e: a byte-order mark
// decides; without one, UTF-8 when the bytes are valid UTF-8, else Windows-1252 (whose 0x80 is the
// euro sign, which Latin-1 does not have).
TEST(vovIni, ArquivoComMarcaUtf8OuWindows1252)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.ini"));
    const struct {
        QByteArray bytes;
        const char* esperado;
    } casos[] = {
        {QByteArray("[S]\r\nT=\x80 Sess\xe3o\r\n"), "€ Sessão"},
        {QByteArray("[S]\r\nT=\xe2\x82\xac Sess\xc3\xa3o\r\n"), "€ Sessão"},
        {QByteArray("\xef\xbb\xbf[S]\r\nT=\xe2\x82\xac Sess\xc3\xa3o\r\n"), "€ Sessão"},
        {QByteArray("\xff\xfe[\0S\0]\0\r\0\n\0T\0=\0\xac\x20", 18), "€"},
    };
    for (const auto& c : casos) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TMemIniFile ini;
        ASSERT_TRUE(ini.CarregarArquivo(a));
        EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("S")});
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("T"), QString()), QString::fromUtf8(c.esperado));
    }
}

// A heading without keys exists but has no keys; the text can leave out the blank lines.
TEST(vovIni, SecaoSemChavesETextoSemLinhaEmBranco)
{
    TMemIniFile ini;
    ini.SetTexto(QStringLiteral("[Vazia]\r[Cheia]\rA= 1 \r"));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("vazia")));
    EXPECT_FALSE(ini.SectionHasKeys(QStringLiteral("vazia")));
    EXPECT_TRUE(ini.SectionHasKeys(QStringLiteral("CHEIA")));
    QString v;
    EXPECT_TRUE(ini.ReadValue(QStringLiteral("cheia"), QStringLiteral("a"), v));
    EXPECT_EQ(v, QStringLiteral(" 1 "));
    EXPECT_FALSE(ini.ReadValue(QStringLiteral("cheia"), QStringLiteral("b"), v));
    ini.EraseSection(QStringLiteral("VAZIA"));
    ini.WriteString(QStringLiteral("Nova"), QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(ini.Texto(false), QStringLiteral("[Cheia]\r\nA= 1 \r\n[Nova]\r\nB=2\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("nova"), QStringLiteral("b"), QString()), QStringLiteral("2"));
}

TEST(vovIni, TextoEmWindows1252SemAdivinharACodificacao)
{
    // "Ã§" in Windows-1252 is also the UTF-8 of "ç": read as bytes of the page it stays two letters.
    const QByteArray bytes("[Impressora]\r\nCabecalho=P\xC3\xA7O \xC7" "A \x80 \x81\r\n");
    TMemIniFile ini;
    ini.SetTextoAnsi(bytes);
    EXPECT_EQ(ini.ReadString(QStringLiteral("impressora"), QStringLiteral("cabecalho"), QString()),
              QStringLiteral("PÃ§O ÇA € \u0081"));
    // Written back byte for byte, the undefined byte 0x81 included.
    EXPECT_EQ(ini.TextoAnsi(false), bytes);
    ini.WriteString(QStringLiteral("Impressora"), QStringLiteral("Rodape"), QStringLiteral("Não"));
    EXPECT_EQ(ini.TextoAnsi(false), bytes + QByteArray("Rodape=N\xE3o\r\n"));
}
